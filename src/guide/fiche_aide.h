#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QDialog;
class QMenu;
class QWidget;

// One point of a help sheet: a title and its text.
struct PointAide {
  QString titre;
  QString texte;
};

// What a screen says of itself in its "Comment ça marche" sheet.
struct FicheAide {
  QString titre;
  QString aQuoiCaSert;
  QString casPratique;       // paragraphs apart by an empty line
  QStringList commentFaire;  // numbered from 1; the heading stays when empty
  QList<PointAide> aSavoir;  // left out when empty
  QString ouCaMene;          // left out when blank
};

// The value a screen's menu gives for the help entry.
inline constexpr auto kValeurCommentCaMarche = "comment_ca_marche";

// Shows the sheet at the bottom of the parent's window, three quarters of its height; its handle
// drags it between 40 % and 95 %. The dialog deletes itself when closed (finished tells when).
QDialog* afficherCommentCaMarche(QWidget* parent, const FicheAide& fiche);

// The help entry "Comment ça marche", added to the menu (screens put it first); its data is
// kValeurCommentCaMarche.
QAction* itemCommentCaMarche(QMenu* menu);

// The brand blue as it reads on the current theme's background.
QColor bleuMeruva();
