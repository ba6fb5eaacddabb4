# The Maps page's canvases through the real widgets on the offscreen platform: a brush stamp with
# its repaint, full repaints of eight layers, a wheel zoom step and a brush capture, each beside
# memcpy of the same bytes measured in the same run.
qm_bench(app_canvas_bench ${CMAKE_CURRENT_LIST_DIR}/app_canvas_bench.cpp DEPS qm_app)
