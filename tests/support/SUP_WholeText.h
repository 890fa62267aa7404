#ifndef SUP_WHOLETEXT_H
#define SUP_WHOLETEXT_H
// SUP_WholeText.h - whether the buttons, check boxes, radio buttons, one-line labels and the
// entries of drop-down lists under a widget show their whole texts in their fonts, as Qt's style
// lays them out: the room the style gives a text against the text's width with its mnemonic.
// Header only (Qt Widgets).

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace support {

struct CutText_t {
    std::string text;
    int width = 0;  // the text's
    int room = 0;   // what the control gives it
};

inline int TextWidth(const QWidget& widget, const QString& text)
{
    return widget.fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The texts under root that do not fit; hidden controls and word-wrapped labels are left out.
inline std::vector<CutText_t> CutTexts(const QWidget& root)
{
    std::vector<CutText_t> cut;
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty() || qobject_cast<const QToolButton*>(button) || !button->isVisibleTo(&root)) continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
        if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
        const int room = button->style()->subElementRect(contents, &option, button).width();
        const int width = TextWidth(*button, button->text());
        if (width > room) cut.push_back({button->text().toStdString(), width, room});
    }
    // A drop-down list shows its chosen entry in its field: each entry must fit there.
    for (const QComboBox* combo : root.findChildren<QComboBox*>()) {
        if (combo->isEditable() || !combo->isVisibleTo(&root)) continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        for (int i = 0; i < combo->count(); ++i) {
            const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
            const int width = combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + icon;
            if (width > room) cut.push_back({combo->itemText(i).toStdString(), width, room});
        }
    }
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || label->wordWrap() || !label->isVisibleTo(&root) || label->textFormat() == Qt::RichText) continue;
        const int room = label->contentsRect().width();
        const int width = TextWidth(*label, label->text());
        if (width > room) cut.push_back({label->text().toStdString(), width, room});
    }
    return cut;
}

inline std::string Describe(const std::vector<CutText_t>& cut)
{
    std::string out;
    for (const CutText_t& c : cut) out += "\"" + c.text + "\" takes " + std::to_string(c.width) + " of " + std::to_string(c.room) + " pixels\n";
    return out;
}

} // namespace support

#endif
