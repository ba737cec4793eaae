#pragma once

#include <qcoro/qcorotask.h>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <functional>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// Pieces shared by the inventory and stock-report screens.
namespace ecranStock {

// A brand-blue title bar with its back arrow, the title (and a small line under it when not
// empty) and the logo on the right; `actions` receives the buttons placed before the logo.
QWidget* barreTitre(QWidget* ecran, const QString& titre, const QString& sousTitre = {},
                    QHBoxLayout** actions = nullptr);

// "Rapport généré": share, show or save the PDF file. A saved copy goes to the documents folder
// "Quovane" as prefixe + "_" + yyMMdd_HHmmss + ".pdf" (a second copy in the same second gets a
// number), then opens in the viewer. A share or a copy that fails throws, for the screen to say.
QCoro::Task<> optionsPdf(QPointer<QWidget> ecran, QString fichier, QString prefixe);

// A modal question; true only for the confirming button (closing it is no choice).
QCoro::Task<bool> confirmer(QPointer<QWidget> ecran, QString nom, QString titre, QString texte,
                            QString confirmer, bool titreReplie = false);

// The pages of a list screen's stack: the ring while it loads, the scrolling list whose cards go
// into `liste` (the layout given back).
void ajouterAttente(QStackedWidget* pile);
QVBoxLayout* ajouterListe(QStackedWidget* pile, QWidget** liste);
// Drops every card of a list before it is filled again.
void viderListe(QVBoxLayout* liste);

// Status colours of the expiry lists, readable in both themes.
QColor rougeFonce();
QColor rouge();
QColor orange();
QColor vert();
QColor bleuGris();

}  // namespace ecranStock

// A card that acts on a click, or on Enter or Space once it has the focus.
class CarteCliquable : public QFrame {
 public:
  explicit CarteCliquable(std::function<void()> action, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::function<void()> _action;
};

// A label painted in a colour asked at each paint, so a theme switch recolours it.
class TexteColore : public QLabel {
  Q_OBJECT
 public:
  TexteColore(const QString& texte, QWidget* parent = nullptr);
  void setCouleur(std::function<QColor()> couleur);
  QColor couleur() const { return _couleur ? _couleur() : palette().color(QPalette::WindowText); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::function<QColor()> _couleur;
};
