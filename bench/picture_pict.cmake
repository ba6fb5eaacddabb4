# Decoding a 2048x2048 PICT picture (32-bit and 8-bit), beside ImageMagick decoding the same file
# and a memcpy of the decoded bytes, all measured in the same run.
qm_bench(bench_picture_pict ${CMAKE_CURRENT_LIST_DIR}/picture_pict_bench.cpp DEPS qm_picture Qt6::Core)
