#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

// The two palettes of the application, on the Fusion style, around the brand blue, and the one
// application style sheet that draws every screen from them. A theme switch re-applies both, so open
// screens restyle themselves with no handler of their own.
//
// Screens never write colours: they name what a widget is with dynamic properties, set before the
// widget is shown (or through `marquer` afterwards), and the style sheet does the rest.
//   role (QPushButton)  "primaire"   filled brand button, the screen's main action
//                       "secondaire" outlined brand button
//                       "lien"       text-only link button
//                       "danger"     filled red button (deleting, disabling)
//                       "puce"       checkable choice chip
//                       "succes"     filled green button (confirming)
//                       "discret"    flat button in muted text (cancel, later)
//                       "attention"  filled orange button (adjusting)
//   role (QToolButton)  "aide"       the round "?" button
//                       "retour"     the back arrow of a title bar
//                       "icone"      large glyph button    "icone-accent" the same in brand colour
//   role (QMenu)        "suppression" its last entry (delete) in red
//   role (QFrame/QWidget) "carte"    raised surface with rounded corners
//                       "feuille"    bottom sheet panel (rounded top corners)
//                       "panneau"    tinted rounded area (a tab strip)
//                       "etat"       boxed status; genre = "erreur", "succes", "attention" or "info"
//                                    colours its border and its "etat-texte" labels
//                       "message"    in-layout message strip; genre = "erreur" / "succes"
//                       "barre"      title bar in the brand colour; its labels and buttons turn light
//                       "transparent" lets the page background show through
//   role (QLabel)       "titre"      large bold heading    "sous-titre"  section heading in brand colour
//                       "discret"    muted secondary text  "petit"       muted small print
//                       "accent"     text in the brand colour (links, section names)
//                       "erreur"     error text            "succes"      success text
//                       "attention"  warning text          "avertissement" boxed warning text  "encadre"
//                       tinted boxed note "badge"      small filled pill; teinte = "admin" (brand), "stock"
//                       or
//                                    "personne" picks its fill (see `teinte`)
//                       "avatar"     initials disc
//                       "poignee"    the drag handle of a sheet
//   erreur = true       any field (line edit, combo, spin box, text edit): a field in error; see
//                       ui/erreur_champ.h to show its message under it.
//   fleche = "propre"   a combo box that draws its own arrow
//   forme = "rond" / "pilule"  a 52 px round button / a button with round ends
//   taille = "grand"    a tall (52 px) button or field, for the sign-in card
// Every control shows a focus ring in both themes; a focused widget never needs its own rule.
namespace theme {
inline constexpr QColor kBleuMarque{0x00, 0x20, 0x60};
inline constexpr QColor kRougeErreur{0xD3, 0x2F, 0x2F};
inline constexpr QColor kVertSucces{0x2E, 0x7D, 0x32};
// Dark enough for white text on it.
inline constexpr QColor kOrangeAvertissement{0xB3, 0x4A, 0x00};

// The named colours of one mode; the palette and the style sheet are built from them.
struct Couleurs {
  QColor fond;           // window background
  QColor surface;        // cards, fields, lists
  QColor texte;          // body text
  QColor discret;        // secondary text
  QColor lien;           // brand colour as text or outline on fond / surface
  QColor accent;         // fill of primary buttons, badges, title bars
  QColor surAccent;      // text on accent
  QColor bordureChamp;   // outline of fields, check boxes, plain buttons
  QColor separateur;     // decorative lines (not a control border)
  QColor anneau;         // focus ring
  QColor survol;         // hovered entry of a list
  QColor selection;      // selected entry of a list
  QColor surSelection;   // text on selection
  QColor bouton;         // plain button fill
  QColor erreur;         // error text and border on fond / surface
  QColor fondErreur;     // fill of a red button or message
  QColor succes;         // success text on fond / surface
  QColor fondSucces;     // fill of a green message
  QColor attention;      // warning text on fond / surface
  QColor fondAttention;  // fill of an orange message
  QColor fondInfo;       // fill of an information message
  QColor surInfo;        // text on fondInfo
  QColor desactive;      // disabled text
  QColor teinteStock;    // second and third fills of badges and avatars (white text on them)
  QColor teintePersonne;
};
Couleurs couleurs(bool sombre);
const Couleurs& couleurs();

// Installs Fusion, the palette and the style sheet of the mode on the whole application.
void appliquer(bool sombre);
bool estSombre();
QString feuilleStyle(bool sombre);

// Fill of a badge or avatar by its tint name ("admin", "stock", "personne"), for the current mode.
QColor teinte(const QString& nom);

// Sets a dynamic property after the widget is shown and lets the style sheet see it.
void marquer(QWidget* w, const char* propriete, const QVariant& valeur);

// WCAG contrast ratio of two opaque colours (1 to 21).
double contraste(const QColor& a, const QColor& b);
struct PaireContraste {
  QString nom;
  QColor avant;
  QColor arriere;
  double minimum;  // 4.5 for text, 3 for large text and control borders
};
// Every foreground/background pair the palette and the style sheet of the mode draw.
QList<PaireContraste> pairesContraste(bool sombre);

// Colours that screens paint themselves with, for the current mode.
QColor fondEcran();       // white / near-black
QColor fondSecondaire();  // light grey / dark grey surface
QColor texte();
QColor texteDiscret();
// The brand blue where it must stand out on the current background (lighter in dark mode).
QColor accent();
}  // namespace theme
