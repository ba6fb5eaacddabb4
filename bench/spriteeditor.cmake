# Sprite-sheet import of a 4096x4096 sheet of about 10,000 frames, composing every frame and
# re-importing, beside the decode of the same sheet and memcpy of its pixels, all in the same run.
qm_bench(bench_sprite_sheet ${CMAKE_CURRENT_LIST_DIR}/sprite_sheet_bench.cpp DEPS qm_spriteeditor Qt6::Gui)
