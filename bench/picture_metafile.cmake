# Playing WMF and EMF pictures (real files and a 2048x2048 synthetic one), beside ImageMagick
# reading the WMF files and a memcpy of the decoded bytes, all measured in the same run.
qm_bench(bench_picture_metafile ${CMAKE_CURRENT_LIST_DIR}/picture_metafile_bench.cpp DEPS qm_picture Qt6::Core)
