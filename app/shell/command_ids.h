#pragma once

// Command ids of the main frame's menus, toolbar and accelerators. Each QAction carries its id as
// its data; the Maps commands are in mapeditor/map_page_logic.h.
enum FrameCommandId : int {
    kCmdImportSpriteSheets = 32772,
    kCmdCreateNewElement = 32775,
    kCmdExport = 32786,
    kCmdReset = 32787,
    kCmdExportAnimations = 32800,
    kCmdExportCurrentAnimation = 32801,

    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdRecentFile1 = 57616, // the recent files take kCmdRecentFile1 .. kCmdRecentFile1 + 9
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdEditUndo = 57643,
    kCmdEditRedo = 57644,
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
    kCmdHelpTopics = 57667,
    kCmdContextHelp = 57669,
    kCmdHelp = 57670,
    kCmdViewToolbar = 59392,
    kCmdViewStatusBar = 59393,
};

// Menu resources: one menu bar per kind of page.
enum MenuId : int {
    kMenuPlainPages = 128, // Hero controls, Paths, Storyboard
    kMenuMetaSprites = 129,
    kMenuMaps = 130,
};

constexpr int kRecentFileCount = 10;
