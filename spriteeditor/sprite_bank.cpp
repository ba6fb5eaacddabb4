/*
 * Turns sprite sheets into sprites and frames, and keeps the lists they live in. An import runs
 * from decoding through FindSheetFrames, which marks out the rectangles, to CutSheetFrames, which
 * gives each rectangle a sprite by name: an existing one is cut again, a new one is appended with
 * a frame that shows it. Inserts and removals on the sprite, frame and animation lists pass
 * through Changed, so a refused or failed call leaves the workspace unmarked. Objects are held by
 * a unique_ptr until a list has accepted them, and only then released to it.
 */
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

// Not owned. While it is null, GetSpriteBank answers with the fallback bank.
CSpriteBank* g_applicationBank = nullptr;

// Marks the workspace modified when a list operation changed something; its result.
bool Changed(bool changed)
{
    if (changed) MarkWorkspaceModified();
    return changed;
}

// The sign is tested before the cast, because -1 would turn into 4294967295. FindSheet's -1 can
// therefore be passed straight to GetSheet and gives null.
template <class T>
T* ItemAt(const COwnedPtrArray<T>& items, int32_t index)
{
    return index >= 0 ? items.Get(uint32_t(index)) : nullptr;
}

// A negative index is refused before the cast, as in ItemAt, and the false result keeps Changed
// from marking the workspace.
template <class T>
bool RemoveItemAt(COwnedPtrArray<T>& items, int32_t index)
{
    return index >= 0 && items.RemoveAt(uint32_t(index));
}

// A new model object, or null when it cannot be had.
template <class T, class... Args>
std::unique_ptr<T> MakeModel(Args&&... args)
{
    // Two failures end in null here: the nothrow new when the object's own memory is not to be
    // had, and a CTextException thrown while its constructor runs.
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
    // Reset fixes the order of deletion in plain sight. Left to the members alone, it would hang
    // on the order in which they are declared.
    Reset();
}

void CSpriteBank::Reset()
{
    // Assigned directly instead of through SetCurrentAnimation, which would post to the panes and
    // reset the edit history. It comes first so that the pointer never outlives the animation it
    // names.
    m_currentAnimation = nullptr;
    m_animations.RemoveAll();
    m_frames.RemoveAll();
    m_sprites.RemoveAll();
    m_sheets.RemoveAll();
    m_categories.Reset();
}

bool CSpriteBank::IsEmpty() const
{
    return m_sheets.Count() == 0 && m_sprites.Count() == 0 && m_frames.Count() == 0 && m_animations.Count() == 0 &&
           m_categories.GetCount() == 1;
}

bool CSpriteBank::ImportSpriteSheet(const char* path)
{
    // The null whyNot selects the message box for decoding failures and for sheets over the
    // limits.
    return ImportSpriteSheet(path, nullptr);
}

bool CSpriteBank::ImportSpriteSheet(const char* path, std::string* whyNot)
{
    if (!path) return false;
    CStringBuf directory, name, extension;
    if (!SplitPath(path, directory, name, extension)) return false;
    const std::string baseName = name.TextOrEmpty();
    // The file name is put together again without its directory: "walk" and "png" give "walk.png",
    // and a path without an extension gives "walk" with no trailing dot. This name identifies the
    // sheet in the list, so files of the same name from two directories share one entry.
    const std::string sheetFileName = extension.Length() > 0 ? baseName + "." + extension.TextOrEmpty() : baseName;

    CPictureBitmap sheet;
    try {
        CPictureDecoder().decodeFile(path, sheet);
    } catch (const CTextException& error) {
        // The reason goes to the caller or to the user, not to both.
        if (whyNot) {
            *whyNot = error.getText();
        } else {
            GetMessageService().ShowText(error.getText().c_str());
        }
        return false;
    }
    if (sheet.bitsPerPixel != 8) {
        if (whyNot) *whyNot = "not an 8-bit picture";
        return false;
    }
    return ImportSheetFile(sheet, path, sheetFileName, baseName, whyNot);
}

bool CSpriteBank::ImportSheetFile(const CPictureBitmap& sheet, const char* path, const std::string& sheetFileName,
                                  const std::string& baseName, std::string* whyNot)
{
    bool overLimit = false;
    // The rectangles are all found before the bank is touched, which is what makes a refusal
    // without side effects possible.
    const std::vector<CSheetFrameRect> frames =
        FindSheetFrames(sheet, CSheetFrameLimits{kMaxSheetFrames, kMaxSheetBytes}, &overLimit);
    if (overLimit) {
        // Refused before anything is cut: the bank keeps what it had.
        const std::string why = frames.size() > kMaxSheetFrames
                                    ? "it marks more than " + std::to_string(kMaxSheetFrames) +
                                          " frames, the most one sheet may give"
                                    : "its sprites would take more than " + std::to_string(kMaxSheetBytes >> 20) +
                                          " MB, the most one sheet may give";
        if (whyNot) {
            *whyNot = why;
        } else {
            GetMessageService().ShowText(("ERROR : The sprite sheet " + sheetFileName + " : " + why).c_str());
        }
        return false;
    }
    // Listed before it is cut, so that every sprite it gives has its sheet in the list even when
    // the cut stops part way.
    CSpriteSheetFile* file = AddSheet(sheetFileName);
    if (!file) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    // A sheet already listed keeps its old place in AddSheet, so the move is what puts it last.
    // For a sheet just added it changes nothing.
    m_sheets.Move(m_sheets.IndexOf(file), COwnedPtrArray<CSpriteSheetFile>::kEnd);
    file->Imported(path);
    // AddSheet marks the workspace only when it makes a new entry. A repeated import changes the
    // order of the list and needs its own mark.
    MarkWorkspaceModified();
    return CutSheetFrames(sheet, frames, sheetFileName, baseName);
}

int32_t CSpriteBank::GetSheetCount() const
{
    return int32_t(m_sheets.Count());
}

CSpriteSheetFile* CSpriteBank::GetSheet(int32_t index) const
{
    return ItemAt(m_sheets, index);
}

int32_t CSpriteBank::FindSheet(const std::string& fileName) const
{
    for (int32_t i = 0; i < GetSheetCount(); ++i)
        if (GetSheet(i)->GetFileName() == fileName) return i;
    return -1;
}

CSpriteSheetFile* CSpriteBank::AddSheet(const std::string& fileName)
{
    // When the name is absent, FindSheet's -1 makes GetSheet return null and the code goes on to
    // create the entry.
    if (CSpriteSheetFile* sheet = GetSheet(FindSheet(fileName))) return sheet;
    std::unique_ptr<CSpriteSheetFile> sheet(new (std::nothrow) CSpriteSheetFile(*this, fileName));
    // Until Insert has succeeded the unique_ptr still owns the entry and deletes it on return.
    // After that the list owns it, hence the release below.
    if (!sheet || !m_sheets.Insert(sheet.get(), 1)) return nullptr;
    MarkWorkspaceModified();
    return sheet.release();
}

CSprite* CSpriteBank::AddMissingSprite(const std::string& name, const std::string& sheetFileName, int32_t left,
                                       int32_t top, int32_t width, int32_t height)
{
    std::unique_ptr<CSprite> sprite = MakeModel<CSprite>(sheetFileName, name);
    // The order of the tests matters: the sprite is inserted last, so one that could not be set up
    // never reaches the bank and is deleted by the unique_ptr. Whether the name is already taken
    // is not checked here.
    if (!sprite || !sprite->MakeMissing(left, top, width, height) || !InsertSprite(sprite.get(), 1, -1)) return nullptr;
    return sprite.release();
}

// Builds a list of old indices, where order[i] is the present place of the item that goes to place
// i, and applies it in one step. With items A B C D and first holding C, A, the order becomes 2,
// 0, 1, 3 and the result is C A B D. An empty first gives the present order and succeeds.
template <class T>
bool CSpriteBank::Reorder(COwnedPtrArray<T>& items, const std::vector<T*>& first)
{
    // Where every item is now, so that the new order is found in one pass.
    std::unordered_map<const T*, uint32_t> index;
    index.reserve(items.Count());
    for (uint32_t i = 0; i < items.Count(); ++i) index.emplace(items.Get(i), i);
    std::vector<uint32_t> order;
    order.reserve(items.Count());
    std::vector<bool> placed(items.Count(), false);
    for (T* item : first) {
        auto found = index.find(item);
        // Both refusals happen while only local data has been written, so the list is still as it
        // was.
        if (found == index.end() || placed[found->second]) return false;
        placed[found->second] = true;
        order.push_back(found->second);
    }
    for (uint32_t i = 0; i < items.Count(); ++i)
        if (!placed[i]) order.push_back(i);
    // An order that equals the present one counts as success but does not mark the workspace.
    bool same = true;
    for (uint32_t i = 0; same && i < order.size(); ++i) same = order[i] == i;
    if (same) return true;
    if (!items.Permute(order.data(), uint32_t(order.size()))) return false;
    MarkWorkspaceModified();
    return true;
}

bool CSpriteBank::ReorderSprites(const std::vector<CSprite*>& first)
{
    return Reorder(m_sprites, first);
}

bool CSpriteBank::ReorderFrames(const std::vector<CMetaSpriteFrame*>& first)
{
    return Reorder(m_frames, first);
}

CMetaSpriteAnimation* CSpriteBank::AddAnimation(const std::string& name, int32_t category)
{
    std::unique_ptr<CMetaSpriteAnimation> animation(new (std::nothrow) CMetaSpriteAnimation(name));
    if (!animation || !InsertAnimation(animation.get(), 1, -1)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // An unknown category is replaced by 0 instead of failing the call, unlike in
    // MoveAnimationToCategory.
    animation->SetCategory(m_categories.IsCategory(category) ? category : 0);
    return animation.release();
}

bool CSpriteBank::MoveAnimationToCategory(CMetaSpriteAnimation* animation, int32_t category)
{
    const uint32_t index = m_animations.IndexOf(animation);
    // IndexOf answers kEnd for an animation that is not in the list. All checks come before
    // SetCategory, so a refused call changes nothing.
    if (!animation || index == COwnedPtrArray<CMetaSpriteAnimation>::kEnd || !m_categories.IsCategory(category))
        return false;
    animation->SetCategory(category);
    // With five animations, index 4 is already the last and needs no move.
    if (index + 1 != m_animations.Count()) {
        m_animations.Move(index, COwnedPtrArray<CMetaSpriteAnimation>::kEnd);
        MarkWorkspaceModified();
    }
    return true;
}

bool CSpriteBank::ImportDecodedSheet(const CPictureBitmap& sheet, const std::string& sheetFileName,
                                     const std::string& baseName)
{
    // Adds no entry to the list of sheets, unlike ImportSpriteSheet; sheetFileName is only passed
    // on to the sprites.
    return CutSheetFrames(sheet, FindSheetFrames(sheet), sheetFileName, baseName);
}

bool CSpriteBank::CutSheetFrames(const CPictureBitmap& sheet, const std::vector<CSheetFrameRect>& frames,
                                 const std::string& sheetFileName, const std::string& baseName)
{
    // Repeats the check of ImportSpriteSheet for callers that arrive with a bitmap of their own.
    if (sheet.bitsPerPixel != 8) return false;

    // Every frame of the sheet asks for its sprite by name: an index made once keeps a large sheet
    // from scanning the whole bank for each of its frames. Sprites the sheet adds get names with
    // ordinals not asked for before, so the index needs no update while the sheet is cut.
    std::unordered_map<std::string, int32_t> spriteIndex;
    // emplace ignores a name it already holds, so of several sprites with one name the first is
    // cut again, the same one FindSprite returns. The stored indices stay right during the loop
    // because new sprites are only appended.
    for (int32_t i = 0; i < GetSpriteCount(); ++i) spriteIndex.emplace(GetSprite(i)->GetName(), i);

    // Frames showing a sprite cut again recompose when next drawn: one pass over the frames when
    // the sheet is done (or has failed), instead of one per sprite.
    std::unordered_set<std::string> recut;
    // The destructor does the work, so it runs on every return below, the early ones included. The
    // object is declared after recut and is therefore destroyed before it, while its reference is
    // still good.
    struct CInvalidateFrames
    {
        const CSpriteBank& bank;
        const std::unordered_set<std::string>& names;
        ~CInvalidateFrames()
        {
            if (names.empty()) return;
            for (int32_t f = 0; f < bank.GetFrameCount(); ++f) {
                CMetaSpriteFrame* frame = bank.GetFrame(f);
                // Starts at 1 because placement 0 of a CSpriteComposite is the canvas and not a
                // layer.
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
    for (const CSheetFrameRect& rect : frames) {
        // The ordinal counts every rectangle, whether its sprite is new or not, so the third one
        // of walk is walk_3 at each import. When a sheet comes back with two rectangles instead of
        // three, walk_3 stays in the bank as it was.
        const std::string spriteName = baseName + "_" + std::to_string(++ordinal);
        if (auto found = spriteIndex.find(spriteName); found != spriteIndex.end()) {
            // The sprite object stays the same and only its content is cut anew, so the frames
            // that point to it need no new pointer, just an Invalidate.
            if (!GetSprite(found->second)->CutFrom(sheet, sheetFileName, rect.left, rect.top, rect.right, rect.bottom))
                return false;
            recut.insert(spriteName);
            continue;
        }
        // Both objects are made before either is used, so a shortage of memory here leaves no
        // sprite without its frame.
        std::unique_ptr<CSprite> sprite = MakeModel<CSprite>(sheetFileName, spriteName);
        std::unique_ptr<CMetaSpriteFrame> frame = MakeModel<CMetaSpriteFrame>();
        if (!sprite || !frame) {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            return false;
        }
        // Cut before it is inserted, so a sprite whose cut failed is not listed.
        if (!sprite->CutFrom(sheet, sheetFileName, rect.left, rect.top, rect.right, rect.bottom)) return false;
        if (!InsertSprite(sprite.get(), 1, -1)) return false;
        // Has to come before the release in the next step, after which sprite.get() would be null.
        // The bank already owns the sprite at this point, so the unique_ptr must give it up.
        frame->SetImportSprite(sprite.get());
        if (!frame->AddPlacement(sprite.release(), -1)) return false;
        // If the insert fails, the unique_ptr deletes the frame on return; the release below is
        // right only once the list owns it.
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

// A position of -1 becomes the largest uint32_t in the cast, which callers here use to append.
// With owned set to 1 the list takes over deleting the sprite.
bool CSpriteBank::InsertSprite(CSprite* sprite, uint8_t owned, int32_t position)
{
    return Changed(m_sprites.Insert(sprite, owned, uint32_t(position)));
}

bool CSpriteBank::RemoveSpriteAt(int32_t index)
{
    return Changed(RemoveItemAt(m_sprites, index));
}

bool CSpriteBank::RemoveSprite(CSprite* sprite)
{
    return Changed(m_sprites.Remove(sprite));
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
    return Changed(m_frames.Insert(frame, owned, uint32_t(position)));
}

bool CSpriteBank::RemoveFrameAt(int32_t index)
{
    return Changed(RemoveItemAt(m_frames, index));
}

bool CSpriteBank::RemoveFrame(CMetaSpriteFrame* frame)
{
    return Changed(m_frames.Remove(frame));
}

bool CSpriteBank::FindFramesUsingSprite(const char* name, COwnedPtrArray<CMetaSpriteFrame>& frames) const
{
    // A null name returns before the caller's list is emptied. If an insert fails later, the list
    // holds the frames found up to then.
    if (!name) return false;
    frames.RemoveAll();
    for (int32_t i = 0; i < GetFrameCount(); ++i) {
        CMetaSpriteFrame* frame = GetFrame(i);
        // Inserted with owned 0, because the bank goes on owning the frames and the caller's list
        // must not delete them.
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
    // Both names are compared as Unicode text, so case is ignored beyond ASCII too, which a
    // comparison of the UTF-8 bytes would not do.
    const QString wanted = QString::fromUtf8(name);
    for (int32_t i = 0; i < GetAnimationCount(); ++i) {
        CMetaSpriteAnimation* animation = GetAnimation(i);
        if (QString::fromStdString(animation->GetName()).compare(wanted, Qt::CaseInsensitive) == 0) return animation;
    }
    return nullptr;
}

bool CSpriteBank::InsertAnimation(CMetaSpriteAnimation* animation, uint8_t owned, int32_t position)
{
    return Changed(m_animations.Insert(animation, owned, uint32_t(position)));
}

bool CSpriteBank::RemoveAnimationAt(int32_t index)
{
    // Goes through RemoveAnimation so that removing the current animation by index also picks a
    // successor. An index out of range gives null and so false.
    return RemoveAnimation(GetAnimation(index));
}

bool CSpriteBank::RemoveAnimation(CMetaSpriteAnimation* animation)
{
    if (!animation) return false;
    // Remembered now, since the pointer may be dangling once the list has removed the animation.
    const bool wasCurrent = animation == m_currentAnimation;
    // The current animation never points at an animation that is gone, not even for a moment.
    if (wasCurrent) m_currentAnimation = nullptr;
    const bool removed = Changed(m_animations.Remove(animation));
    // Runs after the removal, when index 0 is the first animation left: with A and B in the list
    // and A current, B takes over. With none left it gets null, and the panes are still told.
    if (wasCurrent) SetCurrentAnimation(GetAnimation(0));
    return removed;
}

void CSpriteBank::SetCurrentAnimation(CMetaSpriteAnimation* animation)
{
    // Setting the current animation again does not mark the workspace, but the panes are told and
    // the history is reset all the same.
    if (animation != m_currentAnimation) MarkWorkspaceModified();
    // Stored before the panes are told, so that a pane asking for the current animation gets the
    // new one.
    m_currentAnimation = animation;
    if (m_owner) m_owner->PostToPanes(WM_SPRITE_ANIMATION_CHANGED, 0);
    GetWorkspaceHistory().Reset();
}

CSpriteBank& GetFallbackSpriteBank()
{
    // A local static is constructed at the first call, so code that runs during static
    // initialisation can use it whatever the order of the source files.
    static CSpriteBank fallback;
    return fallback;
}

CSpriteBank& GetSpriteBank()
{
    return g_applicationBank ? *g_applicationBank : GetFallbackSpriteBank();
}

// References taken from GetSpriteBank earlier still name the previous bank; callers should ask
// again after a switch.
void SetApplicationSpriteBank(CSpriteBank* bank)
{
    g_applicationBank = bank;
}
