# Layer rendering: cache rebuild, draws at four zooms, eight stacked layers and a brush stroke, each
# beside memcpy of the same pixel bytes measured in the same run.
qm_bench(mapeditor_render_bench ${CMAKE_CURRENT_LIST_DIR}/mapeditor_render_bench.cpp DEPS qm_mapeditor qm_display qm_foundation)
