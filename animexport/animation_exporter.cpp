#include "animexport/animation_exporter.h"

#include "animexport/animation_export_plan.h"
#include "animexport/atlas_packer.h"
#include "animexport/atlas_page.h"
#include "animexport/export_file_names.h"
#include "animexport/gif_preview.h"
#include "animexport/png_rgba_encoder.h"
#include "animexport/sprite_sheet_json.h"
#include "animexport/staged_export_files.h"
#include "foundation/message_service.h"

#include <algorithm>

namespace {

constexpr const char* kCantExport = "ERROR : Can't export animations";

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
    for (size_t p = 0; p < pageCount; ++p) {
        const CAtlasPage picture(plan, packer, int32_t(p));
        CSpriteSheetJson::Page page{int32_t(p), imageNames[p], {picture.Width(), picture.Height()}, {}};
        for (size_t other = 0; other < pageCount; ++other)
            if (other != p) page.relatedJsonNames.push_back(jsonNames[other]);
        if (!Stage(staged, names.Folder() + jsonNames[p], CSpriteSheetJson::Write(plan, packer.Placements(), page)))
            return false;
    }
    for (size_t p = 0; p < pageCount; ++p) {
        const CAtlasPage picture(plan, packer, int32_t(p));
        std::string png, error;
        const auto rows = [&picture](int32_t y, uint32_t* row) { picture.FillRow(y, row); };
        if (!CPngRgbaEncoder::Encode(picture.Width(), picture.Height(), rows, &png, &error)) return Fail(error);
        if (!Stage(staged, names.Folder() + imageNames[p], png)) return false;
    }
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
