# Decoding a 2048x2048 picture in each format, beside ImageMagick decoding the same file and a
# memcpy of the decoded bytes, all measured in the same run.
qm_bench(bench_picture_decode ${CMAKE_CURRENT_LIST_DIR}/picture_decode.cpp DEPS qm_picture Qt6::Core)
