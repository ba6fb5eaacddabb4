# qmtool render beside Tiled's tmxrasterizer on the same generated maps (time, peak memory, PNG size),
# and the deflate libraries compared on the same scanlines. See the source for how to run it.
find_library(QM_LIBDEFLATE deflate)
qm_bench(map_render_bench ${CMAKE_CURRENT_LIST_DIR}/map_render_bench.cpp
  DEPS qm_workspace qm_mapeditor qm_display qm_foundation qm_history PNG::PNG ZLIB::ZLIB ISAL::ISAL)
add_dependencies(map_render_bench qmtool)
target_compile_definitions(map_render_bench PRIVATE QM_QMTOOL_PATH="$<TARGET_FILE:qmtool>")
if(QM_LIBDEFLATE)
  target_link_libraries(map_render_bench PRIVATE ${QM_LIBDEFLATE})
  target_compile_definitions(map_render_bench PRIVATE QM_HAVE_LIBDEFLATE=1)
endif()
