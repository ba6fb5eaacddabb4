# Undo data of the map commands: a brush stroke's snapshot recorded, kept and restored, in time and in
# memory, beside memcpy of the whole layer's cell bytes measured in the same run.
qm_bench(map_commands_bench ${CMAKE_CURRENT_LIST_DIR}/map_commands_bench.cpp DEPS qm_mapeditor qm_history qm_foundation)
