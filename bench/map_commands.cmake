# Undo data of the map commands: recording and restoring a brush stroke's whole-layer snapshot, beside
# memcpy of the same cell bytes measured in the same run.
qm_bench(map_commands_bench ${CMAKE_CURRENT_LIST_DIR}/map_commands_bench.cpp DEPS qm_mapeditor qm_history qm_foundation)
