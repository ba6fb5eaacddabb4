#pragma once
#include "foundation/owned_ptr_array.h"
#include "spriteeditor/animation_categories.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/sprite.h"
#include "spriteeditor/sprite_sheet.h"
#include "spriteeditor/sprite_sheet_file.h"

#include <cstdint>
#include <string>
#include <vector>

class CMetaSpritePage;

// The one store of the metasprite editor: the sprite sheets imported, the sprites cut out of them,
// the frames built from the sprites, the animations and their categories, and which animation is
// the current one. Frames refer to sprites of the bank and entries to frames of the bank; the bank
// owns all its lists and empties them animations first, so nothing goes while something that
// refers to it is still there. All of it is part of the workspace: every change marks the
// workspace modified, and the workspace document empties the bank with the rest of the workspace.
//
// Indices are signed; an index outside 0..count-1 gives null or false. Sprite names are matched
// case-sensitively, animation names ignoring case.
class CSpriteBank
{
public:
    // owner: the MetaSprites page that hears about a change of the current animation (null: none).
    explicit CSpriteBank(CMetaSpritePage* owner = nullptr);
    virtual ~CSpriteBank();
    CSpriteBank(const CSpriteBank&) = delete;
    CSpriteBank& operator=(const CSpriteBank&) = delete;

    // Decodes the picture at path and cuts every frame marked in it into a sprite named after the
    // sheet and the frame's ordinal (walk.png: walk_1, walk_2, ...). A new sprite gets a frame that
    // shows it; a sprite of that name already in the bank is cut again in place and every frame
    // showing it recomposes. True when the whole sheet was scanned. A decoder failure shows its
    // text; a sheet that is not 8-bit fails without a message; a frame that cannot be cut stops the
    // import, keeping what the sheet gave before it.
    virtual bool ImportSpriteSheet(const char* path);
    virtual int32_t GetSpriteCount() const;
    virtual CSprite* GetSprite(int32_t index) const;
    virtual bool InsertSprite(CSprite* sprite, uint8_t owned, int32_t position);
    virtual bool RemoveSpriteAt(int32_t index);
    virtual bool RemoveSprite(CSprite* sprite);
    // The first sprite named exactly name; -1 when none or name is null.
    virtual int32_t FindSprite(const char* name) const;
    virtual int32_t GetFrameCount() const;
    virtual CMetaSpriteFrame* GetFrame(int32_t index) const;
    // Index of frame, searching from the last frame to the first; -1 when absent.
    virtual int32_t FindFrame(const CMetaSpriteFrame* frame) const;
    virtual bool InsertFrame(CMetaSpriteFrame* frame, uint8_t owned, int32_t position);
    virtual bool RemoveFrameAt(int32_t index);
    virtual bool RemoveFrame(CMetaSpriteFrame* frame);
    // Empties frames, then appends (not owned, in frame order) every frame with a layer showing a
    // sprite named exactly name. False for a null name or when the list cannot grow.
    virtual bool FindFramesUsingSprite(const char* name, COwnedPtrArray<CMetaSpriteFrame>& frames) const;
    virtual int32_t GetAnimationCount() const;
    virtual CMetaSpriteAnimation* GetAnimation(int32_t index) const;
    // The first animation whose name equals name ignoring case; null when none or name is null.
    virtual CMetaSpriteAnimation* FindAnimation(const char* name) const;
    virtual bool InsertAnimation(CMetaSpriteAnimation* animation, uint8_t owned, int32_t position);
    virtual bool RemoveAnimationAt(int32_t index);
    // Removes the animation; when it was the current one, the first remaining animation (or none)
    // becomes current.
    virtual bool RemoveAnimation(CMetaSpriteAnimation* animation);

    // Makes animation (null: none) current: the page's panes are told and the edit history is
    // reset, so undo and redo never cross a change of the current animation. The workspace stores
    // which animation is current, so a change marks it modified.
    void SetCurrentAnimation(CMetaSpriteAnimation* animation);
    CMetaSpriteAnimation* GetCurrentAnimation() const { return m_currentAnimation; }
    CMetaSpritePage* GetOwner() const { return m_owner; }

    // One sheet gives at most this many frames, and sprites of at most this many bytes of pictures
    // (palettes included): far above real sheets, and what keeps a hostile file of a few bytes from
    // taking the machine's memory. A sheet beyond either is refused before anything is cut.
    static constexpr size_t kMaxSheetFrames = 65536;
    static constexpr uint64_t kMaxSheetBytes = uint64_t(512) << 20;

    // ImportSpriteSheet, except that a file that cannot be decoded, is not 8-bit or gives more than
    // a sheet may is not shown but said in *whyNot; the other failures show their messages as the
    // import does.
    bool ImportSpriteSheet(const char* path, std::string* whyNot);
    // The cutting half of ImportSpriteSheet, on a sheet already decoded: sheetFileName names the
    // sheet (walk.png), baseName starts the sprite names (walk).
    bool ImportDecodedSheet(const CPictureBitmap& sheet, const std::string& sheetFileName, const std::string& baseName);
    // The cutting itself, of the frames found in sheet.
    bool CutSheetFrames(const CPictureBitmap& sheet, const std::vector<CSheetFrameRect>& frames,
                        const std::string& sheetFileName, const std::string& baseName);

    // The sheets, ordered by their last import (a sheet imported again moves to the end, so that
    // importing them in this order cuts every sprite from the sheet it was last cut from).
    int32_t GetSheetCount() const;
    CSpriteSheetFile* GetSheet(int32_t index) const;
    // Index of the sheet with exactly that file name, or -1.
    int32_t FindSheet(const std::string& fileName) const;
    // The sheet of that file name, made (missing) at the end when there is none; null when memory
    // runs out.
    CSpriteSheetFile* AddSheet(const std::string& fileName);

    // Appends a missing sprite (see CSprite::MakeMissing) of sheet sheetFileName; null when it
    // cannot be made.
    CSprite* AddMissingSprite(const std::string& name, const std::string& sheetFileName, int32_t left, int32_t top,
                              int32_t width, int32_t height);
    // Puts the sprites of first at the front in that order, the others after them in the order
    // they had. False (nothing changed) when first names a sprite twice or one that is not here.
    bool ReorderSprites(const std::vector<CSprite*>& first);
    bool ReorderFrames(const std::vector<CMetaSpriteFrame*>& first);

    // The categories of the animation tree (0: "Global Animations").
    CAnimationCategories& Categories() { return m_categories; }
    const CAnimationCategories& Categories() const { return m_categories; }
    // Appends a new animation of that name (speed 100, no entries) in category; null, after "ERROR :
    // Not enough memory", when it cannot be made. Names are not checked here.
    CMetaSpriteAnimation* AddAnimation(const std::string& name, int32_t category);
    // Moves animation into category, as the last of it: an animation dragged into a category is
    // shown there last, and the animations of a category are shown in the bank's order. False
    // when category is not one or the animation is not in the bank.
    bool MoveAnimationToCategory(CMetaSpriteAnimation* animation, int32_t category);

    // Nothing at all: no sheet, sprite, frame or animation, and no category but the first.
    bool IsEmpty() const;
    // Empties the bank: no current animation, no animations, frames, sprites or sheets, and the
    // first category alone. The page is not told (the caller tells it once the new content is in).
    void Reset();

private:
    // ImportSpriteSheet after the decoding; the sheet's file is watched from now on.
    bool ImportSheetFile(const CPictureBitmap& sheet, const char* path, const std::string& sheetFileName,
                         const std::string& baseName, std::string* whyNot);
    template <class T>
    static bool Reorder(COwnedPtrArray<T>& items, const std::vector<T*>& first);

    COwnedPtrArray<CSpriteSheetFile> m_sheets;
    COwnedPtrArray<CSprite> m_sprites;
    COwnedPtrArray<CMetaSpriteFrame> m_frames;
    COwnedPtrArray<CMetaSpriteAnimation> m_animations;
    CAnimationCategories m_categories;
    CMetaSpritePage* m_owner;
    CMetaSpriteAnimation* m_currentAnimation = nullptr;
};

// The bank in use: the application's bank while there is one, else the fallback bank.
CSpriteBank& GetSpriteBank();
// The fallback bank: made on first use (start-up makes it before the program's main code runs),
// bound to no page, destroyed at process exit.
CSpriteBank& GetFallbackSpriteBank();
// Start-up installs the application's bank (not owned), shutdown puts null back before deleting it.
void SetApplicationSpriteBank(CSpriteBank* bank);
