# Exporting 100 animations of 20 entries from 10 sheets (atlas and JSON, then with GIF previews too),
# beside importing the same 10 sheets, all in the same run.
qm_bench(bench_animation_export ${CMAKE_CURRENT_LIST_DIR}/animation_export_bench.cpp DEPS qm_animexport Qt6::Gui)
