# Workspace file: saving and loading a workspace of 64 layers of 256x256 cells (32 MB of cells)
# through the headless Maps page, beside memcpy of the same number of bytes.
qm_bench(workspace_file_bench ${CMAKE_CURRENT_LIST_DIR}/workspace_file_bench.cpp DEPS qm_workspace qm_mapeditor)
# Opening a workspace of 100 sprite sheets of 100 frames and 100 animations, beside importing the same
# sheets alone and memcpy of their pixels.
qm_bench(workspace_sprites_bench ${CMAKE_CURRENT_LIST_DIR}/workspace_sprites_bench.cpp DEPS qm_workspace qm_mapeditor Qt6::Gui)
