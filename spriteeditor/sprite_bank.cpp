#include "spriteeditor/sprite_bank.h"

#include "foundation/message_service.h"
#include "foundation/split_path.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "spriteeditor/meta_sprite_page.h"
#include "spriteeditor/sprite_sheet.h"

#include <QString>

#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

CSpriteBank* g_applicationBank = nullptr;

template <class T>
T* ItemAt(const COwnedPtrArray<T>& items, int32_t index)
{
    return index >= 0 ? items.Get(uint32_t(index)) : nullptr;
}

template <class T>
bool RemoveItemAt(COwnedPtrArray<T>& items, int32_t index)
{
    return index >= 0 && items.RemoveAt(uint32_t(index));
}

// A new model object, or null when it cannot be had.
template <class T, class... Args>
std::unique_ptr<T> MakeModel(Args&&... args)
{
    try {
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
    } catch (const CTextException&) {
        return nullptr; // a bitmap that could not get its first pixels
    }
}

} // namespace

CSpriteBank::CSpriteBank(CMetaSpritePage* owner) : m_owner(owner)
{
}

CSpriteBank::~CSpriteBank()
{
    m_currentAnimation = nullptr;
    m_animations.RemoveAll();
    m_frames.RemoveAll();
    m_sprites.RemoveAll();
}

bool CSpriteBank::ImportSpriteSheet(const char* path)
{
    if (!path) return false;
    CStringBuf directory, name, extension;
    if (!SplitPath(path, directory, name, extension)) return false;
    const std::string baseName = name.TextOrEmpty();
    const std::string sheetFileName = extension.Length() > 0 ? baseName + "." + extension.TextOrEmpty() : baseName;

    CPictureBitmap sheet;
    try {
        CPictureDecoder().decodeFile(path, sheet);
    } catch (const CTextException& error) {
        GetMessageService().ShowText(error.getText().c_str());
        return false;
    }
    return ImportDecodedSheet(sheet, sheetFileName, baseName);
}

bool CSpriteBank::ImportDecodedSheet(const CPictureBitmap& sheet, const std::string& sheetFileName,
                                     const std::string& baseName)
{
    if (sheet.bitsPerPixel != 8) return false;

    // Every frame of the sheet asks for its sprite by name: an index made once keeps a large sheet
    // from scanning the whole bank for each of its frames. Sprites the sheet adds get names with
    // ordinals not asked for before, so the index needs no update while the sheet is cut.
    std::unordered_map<std::string, int32_t> spriteIndex;
    for (int32_t i = 0; i < GetSpriteCount(); ++i) spriteIndex.emplace(GetSprite(i)->GetName(), i);

    // Frames showing a sprite cut again recompose when next drawn: one pass over the frames when
    // the sheet is done (or has failed), instead of one per sprite.
    std::unordered_set<std::string> recut;
    struct CInvalidateFrames
    {
        const CSpriteBank& bank;
        const std::unordered_set<std::string>& names;
        ~CInvalidateFrames()
        {
            if (names.empty()) return;
            for (int32_t f = 0; f < bank.GetFrameCount(); ++f) {
                CMetaSpriteFrame* frame = bank.GetFrame(f);
                for (int32_t layer = 1; layer < frame->GetPlacementCount(); ++layer) {
                    const auto* sprite = dynamic_cast<const CSprite*>(frame->GetPlacementSprite(layer));
                    if (sprite && names.count(sprite->GetName())) {
                        frame->Invalidate();
                        break;
                    }
                }
            }
        }
    } invalidate{*this, recut};

    int32_t ordinal = 0;
    for (const CSheetFrameRect& rect : FindSheetFrames(sheet)) {
        const std::string spriteName = baseName + "_" + std::to_string(++ordinal);
        if (auto found = spriteIndex.find(spriteName); found != spriteIndex.end()) {
            if (!GetSprite(found->second)->CutFrom(sheet, sheetFileName, rect.left, rect.top, rect.right, rect.bottom))
                return false;
            recut.insert(spriteName);
            continue;
        }
        std::unique_ptr<CSprite> sprite = MakeModel<CSprite>(sheetFileName, spriteName);
        std::unique_ptr<CMetaSpriteFrame> frame = MakeModel<CMetaSpriteFrame>();
        if (!sprite || !frame) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
        if (!sprite->CutFrom(sheet, sheetFileName, rect.left, rect.top, rect.right, rect.bottom)) return false;
        if (!InsertSprite(sprite.get(), 1, -1)) return false;
        if (!frame->AddPlacement(sprite.release(), -1)) return false;
        if (!InsertFrame(frame.get(), 1, -1)) return false;
        frame.release();
    }
    return true;
}

int32_t CSpriteBank::GetSpriteCount() const
{
    return int32_t(m_sprites.Count());
}

CSprite* CSpriteBank::GetSprite(int32_t index) const
{
    return ItemAt(m_sprites, index);
}

bool CSpriteBank::InsertSprite(CSprite* sprite, uint8_t owned, int32_t position)
{
    return m_sprites.Insert(sprite, owned, uint32_t(position));
}

bool CSpriteBank::RemoveSpriteAt(int32_t index)
{
    return RemoveItemAt(m_sprites, index);
}

bool CSpriteBank::RemoveSprite(CSprite* sprite)
{
    return m_sprites.Remove(sprite);
}

int32_t CSpriteBank::FindSprite(const char* name) const
{
    if (!name) return -1;
    for (int32_t i = 0; i < GetSpriteCount(); ++i)
        if (GetSprite(i)->GetName() == name) return i;
    return -1;
}

int32_t CSpriteBank::GetFrameCount() const
{
    return int32_t(m_frames.Count());
}

CMetaSpriteFrame* CSpriteBank::GetFrame(int32_t index) const
{
    return ItemAt(m_frames, index);
}

int32_t CSpriteBank::FindFrame(const CMetaSpriteFrame* frame) const
{
    for (int32_t i = GetFrameCount() - 1; i >= 0; --i)
        if (GetFrame(i) == frame) return i;
    return -1;
}

bool CSpriteBank::InsertFrame(CMetaSpriteFrame* frame, uint8_t owned, int32_t position)
{
    return m_frames.Insert(frame, owned, uint32_t(position));
}

bool CSpriteBank::RemoveFrameAt(int32_t index)
{
    return RemoveItemAt(m_frames, index);
}

bool CSpriteBank::RemoveFrame(CMetaSpriteFrame* frame)
{
    return m_frames.Remove(frame);
}

bool CSpriteBank::FindFramesUsingSprite(const char* name, COwnedPtrArray<CMetaSpriteFrame>& frames) const
{
    if (!name) return false;
    frames.RemoveAll();
    for (int32_t i = 0; i < GetFrameCount(); ++i) {
        CMetaSpriteFrame* frame = GetFrame(i);
        if (frame->FindSpriteByName(name) && !frames.Insert(frame, 0)) return false;
    }
    return true;
}

int32_t CSpriteBank::GetAnimationCount() const
{
    return int32_t(m_animations.Count());
}

CMetaSpriteAnimation* CSpriteBank::GetAnimation(int32_t index) const
{
    return ItemAt(m_animations, index);
}

CMetaSpriteAnimation* CSpriteBank::FindAnimation(const char* name) const
{
    if (!name) return nullptr;
    const QString wanted = QString::fromUtf8(name);
    for (int32_t i = 0; i < GetAnimationCount(); ++i) {
        CMetaSpriteAnimation* animation = GetAnimation(i);
        if (QString::fromStdString(animation->GetName()).compare(wanted, Qt::CaseInsensitive) == 0) return animation;
    }
    return nullptr;
}

bool CSpriteBank::InsertAnimation(CMetaSpriteAnimation* animation, uint8_t owned, int32_t position)
{
    return m_animations.Insert(animation, owned, uint32_t(position));
}

bool CSpriteBank::RemoveAnimationAt(int32_t index)
{
    return RemoveAnimation(GetAnimation(index));
}

bool CSpriteBank::RemoveAnimation(CMetaSpriteAnimation* animation)
{
    if (!animation) return false;
    const bool wasCurrent = animation == m_currentAnimation;
    // The current animation never points at an animation that is gone, not even for a moment.
    if (wasCurrent) m_currentAnimation = nullptr;
    const bool removed = m_animations.Remove(animation);
    if (wasCurrent) SetCurrentAnimation(GetAnimation(0));
    return removed;
}

void CSpriteBank::SetCurrentAnimation(CMetaSpriteAnimation* animation)
{
    m_currentAnimation = animation;
    if (m_owner) m_owner->PostToPanes(WM_SPRITE_ANIMATION_CHANGED, 0);
    GetWorkspaceHistory().Reset();
}

CSpriteBank& GetFallbackSpriteBank()
{
    static CSpriteBank fallback;
    return fallback;
}

CSpriteBank& GetSpriteBank()
{
    return g_applicationBank ? *g_applicationBank : GetFallbackSpriteBank();
}

void SetApplicationSpriteBank(CSpriteBank* bank)
{
    g_applicationBank = bank;
}
