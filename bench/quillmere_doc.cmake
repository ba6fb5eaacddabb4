# Workspace document: the backup made before each save (three generations rotated, the previous
# file copied in 1 KB blocks) and a whole save through the document, beside memcpy of the same bytes.
qm_bench(quillmere_doc_bench ${CMAKE_CURRENT_LIST_DIR}/quillmere_doc_bench.cpp DEPS qm_workspace qm_mapeditor)
