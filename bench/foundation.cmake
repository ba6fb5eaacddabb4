# Chunk container: building, writing and reading back a 128 MB chunk beside memcpy of the same bytes.
qm_bench(chunk_file_bench ${CMAKE_CURRENT_LIST_DIR}/chunk_file_bench.cpp DEPS qm_workspace)
