// The save panel's type buttons as the save request's export types.
#include <QFrame>
#include <QLayout>
#include <QRadioButton>

#include <algorithm>
#include <cctype>

#include "export/export_dispatch.h"
#include "ui/save_panel.h"
#include "ui/ui_text.h"

namespace quillon::ui {

void SavePanel::BuildWrittenTypeButtons() {
    const TypeButtonRows named = TypeButtons();
    auto isNamed = [&](ExportType type) {
        return std::any_of(named.begin(), named.end(), [&](const auto& row) { return row.second == type; });
    };
    const std::pair<TrackKind, QFrame*> panels[] = {
        {TrackKind::Audio, PanelSND}, {TrackKind::Subtitles, PanelSUB}, {TrackKind::Video, PanelVID}};
    for (const auto& [kind, panel] : panels)
        for (ExportType type : WrittenTypesOf(kind)) {
            if (isNamed(type)) continue;
            const std::string caption = ExportCaption(type);
            std::string name = "Radio";
            for (char c : caption)
                if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            auto* button = new QRadioButton(panel);
            button->setObjectName(QString::fromLatin1(name.c_str()));
            button->setText(FromCore(caption));
            panel->layout()->addWidget(button);
            madeButtons_.emplace_back(button, type);
        }
}

SavePanel::TypeButtonRows SavePanel::TypeButtons() const {
    // In the order the save command checks them.
    TypeButtonRows rows = {
        {RadioAC3, ExportType::Ac3},
        {RadioAAC, ExportType::Aac},
        {RadioOGG, ExportType::Ogg},
        {RadioFLAC, ExportType::Flac},
        {RadioMP3, ExportType::Mp3},
        {RadioWA3, ExportType::WavMp3},
        {RadioWAV, ExportType::WavPcm},
        {RadioSRT, ExportType::Srt},
        {RadioASS, ExportType::Ass},
    };
    rows.insert(rows.end(), madeButtons_.begin(), madeButtons_.end());
    rows.insert(rows.end(), {{RadioMKA, ExportType::Mka}, {RadioMKS, ExportType::Mks}, {RadioMKV, ExportType::None}});
    return rows;
}

ExportType SavePanel::ExportTypeOf(const QRadioButton* button) const {
    for (const auto& [rowButton, type] : TypeButtons())
        if (rowButton == button) return type;
    return ExportType::None;
}

ExportType SavePanel::ChosenExportType() const {
    for (const auto& [button, type] : TypeButtons()) {
        if (!FindExportWriter(type)) continue;
        const bool shown = !button->isHidden() && !button->parentWidget()->isHidden();
        if (shown && button->isChecked()) return type;
    }
    if (!PanelSND->isHidden()) return ExportType::Mka;
    if (!PanelSUB->isHidden()) return ExportType::Mks;
    return ExportType::None;
}

}  // namespace quillon::ui
