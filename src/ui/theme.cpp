/*
 * Turns one of two fixed colour sets into a QPalette and a filled style sheet, and installs both
 * on the application. The mode given to `appliquer` is kept in one file-wide flag; `estSombre`,
 * `teinte` and the colour getters without a parameter read that flag, while the functions taking
 * `sombre` ignore it and can describe either mode at any time. The palette and the sheet draw on
 * the same `Couleurs`, and `pairesContraste` lists colour pairs from that same source with the
 * ratio each must reach, so a changed colour shows up in all three.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>

#include "ui/ressources_images.h"

namespace {
// Written only by `appliquer`. Until its first call the getters answer with the light colours,
// even though no palette or sheet has been installed yet.
bool themeSombreActif = false;

// The set is built on the first call and lives until the program ends, which is what lets
// `couleurs()` hand out a reference to it. Designated initialisers must follow the order of the
// fields in `Couleurs`, so a field moved there has to move in both sets.
const theme::Couleurs& couleursClaires() {
  // In this mode `lien`, `accent` and `selection` are all the brand blue: it is dark enough to
  // serve both as text on a light page and as a fill under white text, at about 15.3 to 1 against
  // white.
  static const theme::Couleurs c{
      .fond = QColor(0xF5, 0xF7, 0xFB),
      .surface = QColor(Qt::white),
      .texte = QColor(0x1B, 0x1F, 0x2A),
      .discret = QColor(0x58, 0x5F, 0x6C),
      .lien = theme::kBleuMarque,
      .accent = theme::kBleuMarque,
      .surAccent = QColor(Qt::white),
      .bordureChamp = QColor(0x7C, 0x84, 0x92),
      .separateur = QColor(0xD5, 0xD9, 0xE2),
      .anneau = QColor(0x1F, 0x6F, 0xEB),
      .survol = QColor(0xE3, 0xEA, 0xF7),
      .selection = theme::kBleuMarque,
      .surSelection = QColor(Qt::white),
      .bouton = QColor(0xF0, 0xF2, 0xF6),
      .erreur = QColor(0xC6, 0x28, 0x28),
      .fondErreur = QColor(0xC6, 0x28, 0x28),
      .succes = QColor(0x25, 0x6A, 0x29),
      .fondSucces = QColor(0x2E, 0x7D, 0x32),
      .attention = QColor(0x9A, 0x41, 0x00),
      .fondAttention = QColor(0xB3, 0x4A, 0x00),
      .fondInfo = QColor(0x2B, 0x2F, 0x36),
      .surInfo = QColor(Qt::white),
      .desactive = QColor(0x8A, 0x90, 0x9C),
      .teinteStock = QColor(0x1E, 0x63, 0xB5),
      .teintePersonne = QColor(0x1A, 0x6E, 0x8E),
  };
  return c;
}

// Here `lien` and `accent` must differ. The brand blue reaches only about 1.2 to 1 on the #121212
// background, so it can be neither text nor fill. The fill #3A6BD0 gives white text about 5.0 to
// 1, but as text on `surface` it would reach only about 3.3, under the 4.5 that text needs; hence
// the much lighter `lien`.
const theme::Couleurs& couleursSombres() {
  // `fondErreur`, `fondSucces` and `fondAttention` hold the same values as in the light set,
  // because the text on them is white in both modes. Their text counterparts `erreur`, `succes`
  // and `attention` are lighter here, since they are read directly on the dark background.
  static const theme::Couleurs c{
      .fond = QColor(0x12, 0x12, 0x12),
      .surface = QColor(0x1E, 0x1E, 0x1E),
      .texte = QColor(0xEC, 0xEE, 0xF2),
      .discret = QColor(0xA6, 0xAC, 0xB6),
      .lien = QColor(0x8A, 0xB4, 0xF8),
      .accent = QColor(0x3A, 0x6B, 0xD0),
      .surAccent = QColor(Qt::white),
      .bordureChamp = QColor(0x80, 0x87, 0x94),
      .separateur = QColor(0x3A, 0x3A, 0x3E),
      .anneau = QColor(0xFF, 0xD1, 0x66),
      .survol = QColor(0x2C, 0x34, 0x48),
      .selection = QColor(0x3A, 0x6B, 0xD0),
      .surSelection = QColor(Qt::white),
      .bouton = QColor(0x2A, 0x2A, 0x2D),
      .erreur = QColor(0xFF, 0x8A, 0x80),
      .fondErreur = QColor(0xC6, 0x28, 0x28),
      .succes = QColor(0x81, 0xC7, 0x84),
      .fondSucces = QColor(0x2E, 0x7D, 0x32),
      .attention = QColor(0xFF, 0xB8, 0x70),
      .fondAttention = QColor(0xB3, 0x4A, 0x00),
      .fondInfo = QColor(0xE4, 0xE6, 0xEB),
      .surInfo = QColor(0x1B, 0x1F, 0x2A),
      .desactive = QColor(0x80, 0x85, 0x8E),
      .teinteStock = QColor(0x7B, 0x4F, 0xC8),
      .teintePersonne = QColor(0x2B, 0x7A, 0x78),
  };
  return c;
}

// Maps the named colours to palette roles, for what the style draws without a style sheet rule and
// for widgets that read their palette. `sombre` is needed beside `c` only for the few shades that
// have no field in `Couleurs`; it must match the set passed in, or those shades come from the
// other mode.
QPalette paletteDe(const theme::Couleurs& c, bool sombre) {
  QPalette p;
  // `setColor` without a group writes the Active, Inactive and Disabled groups together, so these
  // calls also fill the disabled colours that are replaced further down.
  p.setColor(QPalette::Window, c.fond);
  p.setColor(QPalette::WindowText, c.texte);
  p.setColor(QPalette::Base, c.surface);
  p.setColor(QPalette::AlternateBase, sombre ? QColor(0x26, 0x26, 0x28) : QColor(0xEE, 0xF1, 0xF7));
  p.setColor(QPalette::Text, c.texte);
  p.setColor(QPalette::PlaceholderText, c.discret);
  p.setColor(QPalette::Button, c.bouton);
  p.setColor(QPalette::ButtonText, c.texte);
  p.setColor(QPalette::BrightText, Qt::white);
  p.setColor(QPalette::Highlight, c.selection);
  p.setColor(QPalette::HighlightedText, c.surSelection);
  p.setColor(QPalette::Link, c.lien);
  // The same two colours as the sheet's tooltip rule, so a tooltip looks alike whether the palette
  // or the sheet paints it. They are inverted against the page: a dark box in light mode, a light
  // box in dark mode.
  p.setColor(QPalette::ToolTipBase, c.fondInfo);
  p.setColor(QPalette::ToolTipText, c.surInfo);
  // The shades from here to Shadow are the ones a style uses for bevels and outlines. Midlight and
  // Mid reuse the separator and field border, so lines drawn by the style agree with those drawn
  // by the sheet.
  p.setColor(QPalette::Light, sombre ? QColor(0x3A, 0x3A, 0x3E) : QColor(Qt::white));
  p.setColor(QPalette::Midlight, c.separateur);
  p.setColor(QPalette::Mid, c.bordureChamp);
  p.setColor(QPalette::Dark, sombre ? QColor(0x0A, 0x0A, 0x0A) : QColor(0x9A, 0xA1, 0xB0));
  p.setColor(QPalette::Shadow, sombre ? QColor(Qt::black) : QColor(0x40, 0x44, 0x50));
  // Must stay after the general calls above: setting one of these roles for all groups later would
  // overwrite the disabled colour and make disabled text look enabled.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, c.desactive);
  p.setColor(QPalette::Disabled, QPalette::Button,
             sombre ? QColor(0x24, 0x24, 0x26) : QColor(0xE6, 0xE8, 0xEE));
  return p;
}

// Fills %{name} markers with the mode's colours, so the rules below read as rules.
QString feuilleRemplie(QString s, const theme::Couleurs& c) {
  // A colour used in the template needs an entry here, spelled exactly as in its marker; without
  // one the marker stays in the sheet as literal text and is no valid colour. `%{fleche}` is
  // absent on purpose, being an image path that `feuilleStyle` fills in.
  const std::pair<const char*, QColor> noms[] = {
      {"fond", c.fond},
      {"surface", c.surface},
      {"texte", c.texte},
      {"discret", c.discret},
      {"lien", c.lien},
      {"accent", c.accent},
      {"surAccent", c.surAccent},
      {"bordureChamp", c.bordureChamp},
      {"separateur", c.separateur},
      {"anneau", c.anneau},
      {"survol", c.survol},
      {"selection", c.selection},
      {"surSelection", c.surSelection},
      {"bouton", c.bouton},
      {"erreur", c.erreur},
      {"fondErreur", c.fondErreur},
      {"succes", c.succes},
      {"fondSucces", c.fondSucces},
      {"fondInfo", c.fondInfo},
      {"surInfo", c.surInfo},
      {"fondAttention", c.fondAttention},
      {"attention", c.attention},
      {"teinteStock", c.teinteStock},
      {"teintePersonne", c.teintePersonne},
      {"desactive", c.desactive},
  };
  // The closing brace is part of the searched text, so order does not matter: `%{fond}` cannot
  // match inside `%{fondErreur}`. `name()` writes #rrggbb, so `%{accent}` becomes #002060 in light
  // mode, and a colour with transparency would lose it here.
  for (const auto& [nom, couleur] : noms)
    s.replace(QStringLiteral("%{") + QLatin1String(nom) + QLatin1Char('}'), couleur.name());
  return s;
}

// Heights stay with the screens (a min-height here would override theirs). Borders keep their width
// between states (transparent when idle) so focus never moves the layout.
const char* const kFeuilleModele = R"(
QDialog, QMenu { background: %{surface}; color: %{texte}; }

QPushButton {
  background: %{bouton}; color: %{texte}; border: 2px solid %{bordureChamp}; border-radius: 8px;
  padding: 6px 14px;
}
QPushButton:hover { background: %{survol}; }
QPushButton:focus { border: 2px solid %{anneau}; }
QPushButton:disabled { color: %{desactive}; border-color: %{separateur}; }
QPushButton:flat { background: transparent; border: 2px solid transparent; }
QPushButton:flat:hover { background: %{survol}; }
QPushButton:flat:focus { border: 2px solid %{anneau}; }
QPushButton[role="primaire"] { background: %{accent}; color: %{surAccent}; border: 2px solid %{accent}; font-weight: bold; }
QPushButton[role="primaire"]:hover { background: %{selection}; }
QPushButton[role="primaire"]:focus { border: 3px solid %{anneau}; }
QPushButton[role="primaire"]:disabled { background: %{separateur}; border-color: %{separateur}; color: %{desactive}; }
QPushButton[role="danger"] { background: %{fondErreur}; color: white; border: 2px solid %{fondErreur}; font-weight: bold; }
QPushButton[role="danger"]:focus { border: 3px solid %{anneau}; }
QPushButton[role="succes"] { background: %{fondSucces}; color: white; border: 2px solid %{fondSucces}; font-weight: bold; }
QPushButton[role="succes"]:focus { border: 3px solid %{anneau}; }
QPushButton[role="attention"] { background: %{fondAttention}; color: white; border: 2px solid %{fondAttention}; font-weight: bold; }
QPushButton[role="attention"]:focus { border: 3px solid %{anneau}; }
QPushButton[role="danger"]:disabled, QPushButton[role="succes"]:disabled, QPushButton[role="attention"]:disabled { background: %{separateur}; border-color: %{separateur}; color: %{desactive}; }
QPushButton[role="secondaire"] { background: transparent; color: %{lien}; border: 2px solid %{lien}; font-weight: bold; }
QPushButton[role="secondaire"]:hover { background: %{survol}; }
QPushButton[role="secondaire"]:focus { border: 3px solid %{anneau}; }
QPushButton[role="lien"], QPushButton[role="discret"] {
  background: transparent; border: 2px solid transparent; padding: 4px 8px; font-weight: 600;
}
QPushButton[role="lien"] { color: %{lien}; }
QPushButton[role="discret"] { color: %{discret}; }
QPushButton[role="lien"]:hover, QPushButton[role="discret"]:hover { background: %{survol}; }
QPushButton[role="lien"]:focus, QPushButton[role="discret"]:focus { border: 2px solid %{anneau}; }
QPushButton[forme="rond"] { border-radius: 26px; font-size: 22px; padding: 0; }
QPushButton[forme="pilule"] { border-radius: 22px; padding: 0 26px; }
QPushButton[role="puce"] { border: 1px solid %{bordureChamp}; border-radius: 14px; padding: 5px 12px; background: %{surface}; }
QPushButton[role="puce"]:checked { background: %{accent}; color: %{surAccent}; border-color: %{accent}; }
QPushButton[role="puce"]:focus { border: 2px solid %{anneau}; }
QPushButton[taille="grand"] { border-radius: 10px; }
QPushButton::menu-indicator { subcontrol-position: right center; right: 6px; }

QToolButton { border: 2px solid transparent; border-radius: 6px; color: %{texte}; padding: 2px; }
QToolButton:hover { background: %{survol}; }
QToolButton:focus { border: 2px solid %{anneau}; }
QToolButton[role="aide"] {
  background: %{accent}; color: %{surAccent}; border: 2px solid %{surAccent}; border-radius: 22px;
  font-weight: bold; font-size: 18px;
}
QToolButton[role="icone"], QToolButton[role="icone-accent"] { font-size: 20px; padding: 0 6px; }
QToolButton[role="icone-accent"] { color: %{lien}; }
QToolButton::menu-indicator { image: none; width: 0; }
QMenu::item { padding: 6px 24px; }
QMenu::item:selected { background: %{selection}; color: %{surSelection}; }
QMenu[role="suppression"]::item:last { color: %{erreur}; }
QMenu[role="suppression"]::item:last:selected { color: %{surSelection}; }
QToolButton[role="aide"]:focus { border: 3px solid %{anneau}; }

QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QTextEdit, QPlainTextEdit {
  background: %{surface}; color: %{texte}; border: 1px solid %{bordureChamp}; border-radius: 8px;
  padding: 5px 8px; selection-background-color: %{selection}; selection-color: %{surSelection};
}
QLineEdit[taille="grand"] { padding: 0 10px; }
QLineEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus,
QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid %{anneau}; padding: 4px 7px; }
QLineEdit[taille="grand"]:focus { padding: 0 9px; }
QLineEdit:disabled, QComboBox:disabled { color: %{desactive}; border-color: %{separateur}; }
*[erreur="true"] { border: 2px solid %{erreur}; }
*[erreur="true"]:focus { border: 2px solid %{erreur}; }
/* A list under (or over) its field, ten rows at most: the style's own popup, laid over the field,
   is cut to one or two rows when the field sits low on the screen. */
QComboBox { padding-right: 24px; combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: url(%{fleche}); width: 12px; height: 8px; }
QComboBox[fleche="propre"]::down-arrow { image: none; }
QComboBox QAbstractItemView {
  background: %{surface}; color: %{texte}; border: 1px solid %{bordureChamp}; outline: 0;
  selection-background-color: %{selection}; selection-color: %{surSelection};
}
QComboBox QAbstractItemView::item { min-height: 26px; padding: 2px 8px; color: %{texte}; background: %{surface}; }
QComboBox QAbstractItemView::item:hover { background: %{survol}; color: %{texte}; }
QComboBox QAbstractItemView::item:selected { background: %{selection}; color: %{surSelection}; }

QAbstractItemView { background: %{surface}; color: %{texte}; border: 1px solid %{separateur}; border-radius: 8px; }
QAbstractItemView:focus { border: 2px solid %{anneau}; }
QAbstractItemView::item:hover { background: %{survol}; color: %{texte}; }
QAbstractItemView::item:selected { background: %{selection}; color: %{surSelection}; }

QCheckBox, QRadioButton { color: %{texte}; spacing: 8px; padding: 2px 4px; border: 2px solid transparent; border-radius: 6px; }
QCheckBox:focus, QRadioButton:focus { border: 2px solid %{anneau}; }
QCheckBox:disabled, QRadioButton:disabled { color: %{desactive}; }
QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %{bordureChamp}; border-radius: 4px; background: %{surface}; }
QCheckBox::indicator:checked { background: %{accent}; border-color: %{accent}; image: url(:/images/coche.svg); }
QCheckBox::indicator:disabled { border-color: %{separateur}; }
QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid %{bordureChamp}; border-radius: 9px; background: %{surface}; }
QRadioButton::indicator:checked { background: %{accent}; border: 4px solid %{surface}; outline: 2px solid %{accent}; }

QTabBar::tab { color: %{discret}; padding: 8px 16px; border: 2px solid transparent; border-bottom: 3px solid transparent; }
QTabBar::tab:selected { color: %{lien}; border-bottom: 3px solid %{lien}; font-weight: bold; }
QTabBar::tab:focus { border: 2px solid %{anneau}; }
QTabWidget::pane { border: none; }

QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }

*[role="transparent"] { background: transparent; }
QAbstractItemView[role="transparent"] { border: none; }
QFrame[role="carte"] { background: %{surface}; border: 1px solid %{separateur}; border-radius: 16px; }
QFrame[role="carte"]:focus { border: 2px solid %{anneau}; }
QWidget[role="feuille"] { background: %{surface}; border-top-left-radius: 20px; border-top-right-radius: 20px; }
QWidget[role="barre"] { background: %{accent}; }
QWidget[role="barre"] QLabel { color: %{surAccent}; background: transparent; }
QWidget[role="barre"] QToolButton, QWidget[role="barre"] QPushButton {
  color: %{surAccent}; background: transparent; border: 2px solid transparent; font-size: 18px;
}
QWidget[role="barre"] QToolButton:focus, QWidget[role="barre"] QPushButton:focus { border: 2px solid %{anneau}; }
QWidget[role="barre"] QLineEdit { background: %{surface}; color: %{texte}; }

QLabel { background: transparent; }
QWidget[role="panneau"] { background: %{survol}; border-radius: 12px; }
QWidget[role="etat"] { background: %{survol}; border: 1px solid %{bordureChamp}; border-radius: 12px; }
QWidget[role="etat"][genre="erreur"] { border-color: %{erreur}; }
QWidget[role="etat"][genre="succes"] { border-color: %{succes}; }
QWidget[role="etat"][genre="attention"] { border-color: %{attention}; }
QLabel[role="etat-texte"] { font-weight: bold; color: %{texte}; }
QLabel[role="etat-texte"][genre="erreur"] { color: %{erreur}; }
QLabel[role="etat-texte"][genre="succes"] { color: %{succes}; }
QLabel[role="etat-texte"][genre="attention"] { color: %{attention}; }
QLabel[role="attention"] { color: %{attention}; font-weight: bold; }
QFrame[role="message"] { background: %{fondSucces}; }
QFrame[role="message"][genre="erreur"] { background: %{fondErreur}; }
QFrame[role="message"][genre="succes"] { background: %{fondSucces}; }
QFrame[role="message"] QLabel, QFrame[role="message"] QPushButton { color: white; font-size: 13px; }
QFrame[role="message"] QPushButton { background: transparent; border: 2px solid transparent; padding: 4px 8px; }
QFrame[role="message"] QPushButton:focus { border: 2px solid %{anneau}; }
QLabel[role="encadre"] { background: %{survol}; color: %{texte}; border-radius: 10px; padding: 12px; }
QLabel[role="titre"] { font-size: 20px; font-weight: bold; color: %{texte}; }
QLabel[role="sous-titre"] { font-size: 14px; font-weight: bold; color: %{lien}; }
QLabel[role="discret"] { color: %{discret}; }
QLabel[role="accent"] { color: %{lien}; }
QLabel[role="petit"] { color: %{discret}; font-size: 11px; }
QLabel[role="erreur"] { color: %{erreur}; font-weight: 600; }
QLabel[role="erreur-champ"] { color: %{erreur}; font-size: 12px; }
QLabel[role="succes"] { color: %{succes}; font-weight: 600; }
QLabel[role="badge"][teinte="stock"] { background: %{teinteStock}; }
QLabel[role="badge"][teinte="personne"] { background: %{teintePersonne}; }
QLabel[role="badge"] { background: %{accent}; color: %{surAccent}; border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: bold; }
QLabel[role="avatar"] { background: %{accent}; color: %{surAccent}; border: 2px solid %{lien}; font-weight: bold; }
*[role="poignee"] { background: %{bordureChamp}; border-radius: 2px; }
QLabel[role="avertissement"] { color: %{attention}; border: 1px solid %{attention}; border-radius: 10px; }
QProgressBar { border: none; border-radius: 4px; background: %{separateur}; }
QProgressBar::chunk { border-radius: 4px; background: %{lien}; }
QFrame[role="separateur"] { color: %{separateur}; background: %{separateur}; border: none; max-height: 1px; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: %{selection}; }
QCalendarWidget QToolButton { color: %{surSelection}; background: transparent; font-weight: bold; }
QCalendarWidget QToolButton:hover { background: transparent; border: 2px solid %{surSelection}; }
QCalendarWidget QToolButton:focus { border: 2px solid %{surSelection}; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }

/* The one tooltip of every widget. By its id, so that no label rule of the widget under the pointer
   (a transparent background, white text in a blue bar) reaches the tooltip. */
QLabel#qtooltip_label {
  color: %{surInfo}; background: %{fondInfo}; border: 1px solid %{separateur}; border-radius: 4px; padding: 4px;
}
)";

// Relative luminance as WCAG defines it: 0 for black, 1 for white, since the three weights add up
// to 1. Alpha plays no part, which is why `contraste` is meant for opaque colours.
double luminance(const QColor& c) {
  // Undoes the sRGB curve of one channel, given from 0 to 1. Dark values take the straight
  // segment: byte 10 is 0.0392 and falls under the limit, byte 11 is 0.0431 and takes the power.
  // For #121212 each channel is 0.0706, which gives about 0.006.
  auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}
}  // namespace

namespace theme {
// Returns a copy for the mode asked, whatever mode is active, so a caller can compare both sets
// without switching the application.
Couleurs couleurs(bool sombre) { return sombre ? couleursSombres() : couleursClaires(); }
// The reference stays valid for the whole run but does not follow a theme switch: one kept across
// `appliquer` still names the former mode's colours. Call it again at each use.
const Couleurs& couleurs() { return themeSombreActif ? couleursSombres() : couleursClaires(); }

// Builds the complete sheet from the template on each call and installs nothing. The check mark
// has a fixed path in the template because it sits on the accent fill in both modes.
QString feuilleStyle(bool sombre) {
  QString s = feuilleRemplie(QString::fromUtf8(kFeuilleModele), couleurs(sombre));
  // The combo box arrow lies on the field's own background, so it needs a different image in each
  // mode. `replace` edits `s` in place and returns it.
  return s.replace(QStringLiteral("%{fleche}"), sombre ? QStringLiteral(":/images/fleche_bas_sombre.svg")
                                                       : QStringLiteral(":/images/fleche_bas.svg"));
}

// Can be called again at any time to switch modes. The order matters: flag, images, style,
// palette, then sheet.
void appliquer(bool sombre) {
  // Set first because the calls below send change events to open widgets; a handler that asks for
  // `couleurs()` or `estSombre()` during them must already get the new mode.
  themeSombreActif = sombre;
  // The style sheet names the check mark, which lives in the image resources.
  ressourcesImages::charger();
  // Installing a style re-polishes the widgets and deletes the former style, so it is skipped when
  // Fusion is already the one reported. The comparison ignores case because the reported name need
  // not have the capital used to create it. The application owns the new style.
  if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Comes after the style, because installing a style can put its own standard palette in place of
  // ours.
  QApplication::setPalette(paletteDe(couleurs(sombre), sombre));
  // `setStyleSheet` belongs to the application object, unlike the static calls above, so the
  // instance is needed. A new sheet makes Qt polish the existing widgets again, which is how open
  // screens take the new colours.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    app->setStyleSheet(feuilleStyle(sombre));
}

bool estSombre() { return themeSombreActif; }

// An unlisted name falls back to `accent`. That covers "admin" as well as an empty or misspelt
// name, and matches the sheet, where a badge without a known `teinte` keeps the accent fill.
QColor teinte(const QString& nom) {
  const Couleurs& c = couleurs();
  if (nom == QLatin1String("stock")) return c.teinteStock;
  if (nom == QLatin1String("personne")) return c.teintePersonne;
  return c.accent;
}

// Qt matches property selectors such as `[genre="erreur"]` when it polishes a widget, so changing
// the property alone leaves the old look. Only `w` is polished again: a status box and its
// "etat-texte" label each match on their own `genre`, so each needs its own call.
void marquer(QWidget* w, const char* propriete, const QVariant& valeur) {
  // A null widget is ignored. An unchanged value returns early too, which spares a costly polish
  // when callers mark the same state repeatedly, for instance on each keystroke in a checked
  // field.
  if (!w || w->property(propriete) == valeur) return;
  w->setProperty(propriete, valeur);
  // `unpolish` must come first, to drop what the style set up for the old property value before
  // `polish` matches the rules afresh.
  w->style()->unpolish(w);
  w->style()->polish(w);
  w->update();
}

// The order of the arguments does not matter, since the lighter colour is always put on top. The
// added 0.05 keeps the divisor above zero and bounds the result: equal colours give 1, and white
// on black gives 1.05 / 0.05 = 21.
double contraste(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Only lists the pairs with their required minimum; the caller measures them with `contraste`. A
// new text or border colour in the template needs a line here to be covered.
QList<PaireContraste> pairesContraste(bool sombre) {
  const Couleurs c = couleurs(sombre);
  // Uses the same function as `appliquer`, so the pairs below are read from the palette really
  // installed and would reveal a role mapped to the wrong colour.
  const QPalette p = paletteDe(c, sombre);
  QList<PaireContraste> l;
  // Inside this function the name hides `theme::texte()`. Each call adds a text pair, foreground
  // first, with the 4.5 minimum.
  auto texte = [&](const QString& nom, QColor a, QColor b) { l.append({nom, a, b, 4.5}); };
  // For outlines, focus rings and filled shapes, which must only be told apart from what surrounds
  // them: the minimum is 3.
  auto bord = [&](const QString& nom, QColor a, QColor b) { l.append({nom, a, b, 3.0}); };
  // Palette roles that widgets draw text with.
  texte("WindowText/Window", p.color(QPalette::WindowText), p.color(QPalette::Window));
  // `color` with a role alone reads the palette's current group, Active for a new palette, so
  // these are the enabled colours.
  texte("Text/Base", p.color(QPalette::Text), p.color(QPalette::Base));
  texte("ButtonText/Button", p.color(QPalette::ButtonText), p.color(QPalette::Button));
  texte("HighlightedText/Highlight", p.color(QPalette::HighlightedText), p.color(QPalette::Highlight));
  texte("PlaceholderText/Base", p.color(QPalette::PlaceholderText), p.color(QPalette::Base));
  texte("Link/Window", p.color(QPalette::Link), p.color(QPalette::Window));
  texte("Link/Base", p.color(QPalette::Link), p.color(QPalette::Base));
  texte("ToolTipText/ToolTipBase", p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase));
  // Style sheet pairs.
  for (const auto& [nom, fond] : {std::pair{"fond", c.fond}, std::pair{"surface", c.surface}}) {
    // Widgets lie either on the window or on a card, so each colour below is checked on both
    // backgrounds, under names such as "texte/fond" and "texte/surface".
    const QString n = QString::fromUtf8(nom);
    texte(QStringLiteral("texte/") + n, c.texte, fond);
    texte(QStringLiteral("discret/") + n, c.discret, fond);
    texte(QStringLiteral("lien/") + n, c.lien, fond);
    texte(QStringLiteral("erreur/") + n, c.erreur, fond);
    texte(QStringLiteral("succes/") + n, c.succes, fond);
    texte(QStringLiteral("attention/") + n, c.attention, fond);
    bord(QStringLiteral("bordureChamp/") + n, c.bordureChamp, fond);
    bord(QStringLiteral("anneau/") + n, c.anneau, fond);
    // Here the fill itself must stand out from the page, since a primary button's border has the
    // same colour as its fill. Badge tints are held to the same rule.
    bord(QStringLiteral("accent (bouton plein)/") + n, c.accent, fond);
    bord(QStringLiteral("teinteStock/") + n, c.teinteStock, fond);
    bord(QStringLiteral("teintePersonne/") + n, c.teintePersonne, fond);
  }
  // `survol` is more than a hover colour: the sheet also fills "panneau", "etat" and "encadre"
  // with it. Status labels put their error, success and warning text on it, hence those pairs.
  texte("texte/survol", c.texte, c.survol);
  texte("erreur/survol", c.erreur, c.survol);
  texte("succes/survol", c.succes, c.survol);
  texte("attention/survol", c.attention, c.survol);
  texte("lien/survol", c.lien, c.survol);
  texte("texte/bouton", c.texte, c.bouton);
  texte("surAccent/accent", c.surAccent, c.accent);
  // A badge keeps `surAccent` as its text colour whatever its tint, so both tints must carry it as
  // well as the accent does.
  texte("surAccent/teinteStock", c.surAccent, c.teinteStock);
  texte("surAccent/teintePersonne", c.surAccent, c.teintePersonne);
  // The same colours as the loop's "erreur/surface", named separately for the last entry of a
  // "suppression" menu.
  texte("erreur/surface (menu)", c.erreur, c.surface);
  texte("surSelection/selection", c.surSelection, c.selection);
  // These three use a literal white because the sheet writes `white` in the matching button and
  // message rules instead of a named colour.
  texte("blanc/fondErreur", Qt::white, c.fondErreur);
  texte("blanc/fondSucces", Qt::white, c.fondSucces);
  texte("blanc/fondAttention", Qt::white, c.fondAttention);
  texte("surInfo/fondInfo", c.surInfo, c.fondInfo);
  // The ring touches the button's fill on one side and the page on the other, so it has to pass
  // against both. In light mode it reaches about 4.6 to 1 on the white surface and about 3.3 on
  // the brand blue, which leaves little room to darken it.
  bord("anneau/accent (bouton plein focalisé)", c.anneau, c.accent);
  bord("anneau/bouton", c.anneau, c.bouton);
  bord("bordureChamp/bouton", c.bordureChamp, c.bouton);
  return l;
}

// Not the same as `couleurs().fond` in light mode: this is pure white there, and equals `fond`
// only in dark mode. The values are written out here and in `fondSecondaire`, so editing a colour
// set does not move them.
QColor fondEcran() { return themeSombreActif ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white); }
// Equals `fond` in light mode but `surface` in dark mode, so in both it sits one step away from
// `fondEcran`.
QColor fondSecondaire() { return themeSombreActif ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xF5, 0xF7, 0xFB); }
// Like its neighbours, it returns a copy for the mode at the time of the call; a widget that
// paints itself should ask again at each paint to follow a switch.
QColor texte() { return couleurs().texte; }
QColor texteDiscret() { return couleurs().discret; }
// Returns `lien`, not the `accent` field, because it is meant to be seen on the background. In
// light mode the two are equal; in dark mode this gives #8AB4F8 while the field, a fill for white
// text, is #3A6BD0.
QColor accent() { return couleurs().lien; }
}  // namespace theme
