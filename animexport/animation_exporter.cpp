#include "animexport/animation_exporter.h"

#include "animexport/animation_export_plan.h"
#include "animexport/atlas_packer.h"
#include "animexport/atlas_page.h"
#include "animexport/export_file_names.h"
#include "animexport/frame_image.h"
#include "animexport/gif_preview.h"
#include "animexport/sprite_sheet_json.h"
#include "animexport/staged_export_files.h"
#include "foundation/message_service.h"
#include "foundation/task_threads.h"
#include "picture/png_band_writer.h"

#include <algorithm>
#include <future>

namespace {

constexpr const char* kCantExport = "ERROR : Can't export animations";

// Rows of a page drawn and handed to the PNG writer at a time: enough for each band's deflate to
// find the repeats of sprite art, few enough that no page is ever held whole.
constexpr uint32_t kBandRows = 64;

// The page as an 8-bit RGBA PNG in *png, drawn a band at a time.
bool EncodePage(const CAtlasPage& page, std::string* png, std::string* error)
{
    const uint32_t width = uint32_t(page.Width()), height = uint32_t(page.Height());
    CPngBandWriter writer;
    if (!writer.Open(png, width, height, CFrameImage::Rgba(0xFF, 0, 0, 0), CFrameImage::Rgba(0, 0xFF, 0, 0),
                     CFrameImage::Rgba(0, 0, 0xFF, 0), CFrameImage::Rgba(0, 0, 0, 0xFF), error))
        return false;
    std::vector<uint32_t> band(size_t(width) * kBandRows);
    for (uint32_t top = 0; top < height; top += kBandRows) {
        const uint32_t rows = std::min(kBandRows, height - top);
        for (uint32_t y = 0; y < rows; ++y) page.FillRow(int32_t(top + y), &band[size_t(y) * width]);
        if (!writer.WriteRows(band.data(), width, rows, error)) return false;
    }
    return writer.Finish(error);
}

} // namespace

bool CAnimationExporter::Say(const std::string& why)
{
    GetMessageService().ShowText(FormatSubjectMessage(kCantExport, why.c_str(), SubjectLayout::Inline).c_str());
    return false;
}

bool CAnimationExporter::Fail(const std::string& why)
{
    m_written.clear();
    return Say(why);
}

bool CAnimationExporter::CheckBank(const CSpriteBank& bank)
{
    std::string why;
    return CAnimationExportPlan::HasAnimations(bank, &why) || Say(why);
}

bool CAnimationExporter::Export(const CSpriteBank& bank, const Options& options)
{
    m_written.clear();
    m_withoutPreview.clear();
    std::string error;
    CExportFileNames names;
    if (!names.Choose(options.jsonPath, &error)) return Fail(error);
    CAnimationExportPlan plan;
    if (!plan.Build(bank, options.animation.empty() ? nullptr : &options.animation, &error)) return Fail(error);
    std::vector<CAtlasPacker::Size> sizes;
    for (const CAnimationExportPlan::Frame& frame : plan.Frames())
        sizes.push_back({frame.image.Width(), frame.image.Height()});
    CAtlasPacker packer;
    if (!packer.Pack(sizes, &error)) return Fail(error);
    CStagedExportFiles staged;
    if (!StagePages(plan, packer, names, staged)) return false;
    if (options.gif && !StageGifs(plan, names, staged)) return false;
    return staged.Commit() || Fail(staged.Error());
}

bool CAnimationExporter::Stage(CStagedExportFiles& staged, const std::string& path, const std::string& bytes)
{
    m_written.push_back(path);
    return staged.Stage(path, bytes) || Fail(staged.Error());
}

bool CAnimationExporter::StagePages(const CAnimationExportPlan& plan, const CAtlasPacker& packer,
                                    CExportFileNames& names, CStagedExportFiles& staged)
{
    // Every name first: each page's JSON names the others. An export whose animations show no
    // frame at all has one empty page of one pixel.
    const size_t pageCount = std::max<size_t>(packer.Pages().size(), 1);
    std::vector<std::string> jsonNames, imageNames;
    for (size_t p = 0; p < pageCount; ++p) {
        jsonNames.push_back(names.PageName(int32_t(p), "json"));
        imageNames.push_back(names.PageName(int32_t(p), "png"));
    }
    // The pages' JSON is written on a shared thread while their pictures are drawn and compressed
    // here. The task reads the plan and the packer, so it is waited for before this returns,
    // whatever happens to the pictures.
    std::future<std::vector<std::string>> texts = CTaskThreads::Shared().Run([&] {
        std::vector<std::string> written;
        for (size_t p = 0; p < pageCount; ++p) {
            const CAtlasPage picture(plan, packer, int32_t(p));
            CSpriteSheetJson::Page page{int32_t(p), imageNames[p], {picture.Width(), picture.Height()}, {}};
            for (size_t other = 0; other < pageCount; ++other)
                if (other != p) page.relatedJsonNames.push_back(jsonNames[other]);
            written.push_back(CSpriteSheetJson::Write(plan, packer.Placements(), page));
        }
        return written;
    });
    struct WaitFor
    {
        std::future<std::vector<std::string>>& task;
        ~WaitFor()
        {
            if (task.valid()) task.wait();
        }
    } waitForTexts{texts};
    std::vector<std::string> pngs(pageCount);
    for (size_t p = 0; p < pageCount; ++p) {
        std::string error;
        if (!EncodePage(CAtlasPage(plan, packer, int32_t(p)), &pngs[p], &error)) return Fail(error);
    }
    const std::vector<std::string> jsons = texts.get();
    for (size_t p = 0; p < pageCount; ++p)
        if (!Stage(staged, names.Folder() + jsonNames[p], jsons[p])) return false;
    for (size_t p = 0; p < pageCount; ++p)
        if (!Stage(staged, names.Folder() + imageNames[p], pngs[p])) return false;
    return true;
}

bool CAnimationExporter::StageGifs(const CAnimationExportPlan& plan, CExportFileNames& names,
                                   CStagedExportFiles& staged)
{
    std::string error;
    // Each frame is indexed once, however many entries show it.
    std::vector<CColourQuantiser::Indexed> indexed(plan.Frames().size());
    for (size_t f = 0; f < plan.Frames().size(); ++f)
        if (!CColourQuantiser::Index(plan.Frames()[f].image, &indexed[f], &error)) return Fail(error);
    for (const CAnimationExportPlan::Animation& animation : plan.Animations()) {
        if (animation.entries.empty()) {
            m_withoutPreview.push_back(animation.nameUtf8);
            continue;
        }
        std::string gif;
        if (!CGifPreview::Encode(plan, animation, &indexed, &gif, &error)) return Fail(animation.nameUtf8 + ": " + error);
        if (!Stage(staged, names.Folder() + names.GifName(animation.name), gif)) return false;
    }
    return true;
}
