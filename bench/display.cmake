# Display library: pixel-buffer transfers and the PCX reader, each beside memcpy of the same bytes.
qm_bench(display_blit_bench ${CMAKE_CURRENT_SOURCE_DIR}/display_blit.cpp DEPS qm_display)
qm_bench(display_pcx_bench ${CMAKE_CURRENT_SOURCE_DIR}/display_pcx.cpp DEPS qm_display)
