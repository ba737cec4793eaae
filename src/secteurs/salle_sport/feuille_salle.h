#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// A sheet rising from the bottom of the screen's window: a handle, a title and a scrolled column.
// Sized to its content (at most 90 % of the window), or to a share of the window's height that the
// handle drags between two limits.
class FeuilleSalle : public QDialog {
  Q_OBJECT
 public:
  FeuilleSalle(QWidget* ecran, const QString& nom, const QString& titre);
  QVBoxLayout* corps() const { return _corps; }
  QLabel* titre() const { return _titre; }
  // A line of the body named `nom`.
  QLineEdit* champ(const char* nom, const QString& texte = {});
  // `champ` under its label in a block of the body that hides with it.
  QWidget* rangee(const QString& libelle, QWidget* champ);
  // The name and telephone lines a person's form opens with, filled from `personne`.
  std::pair<QLineEdit*, QLineEdit*> nomEtTelephone(const QVariantMap& personne);
  // A list whose last choice, "Autre", opens a line to write the answer in; `stockee` is chosen, or
  // written there when the list does not hold it.
  struct ChoixOuAutre {
    QComboBox* choix;
    QLineEdit* precision;
    QString valeur() const;
  };
  ChoixOuAutre choixOuAutre(const char* nom, const QStringList& choix, const QString& indication,
                            const QString& libelle, const QString& stockee, const char* nomPrecision,
                            const QString& libellePrecision);
  // Held at this share of the window's height, dragged between min and max.
  void setHauteurRelative(double part, double min, double max);
  double hauteurRelative() const { return _part; }
  // Placed over the bottom of the window, then opened.
  void montrer();
  void replacer();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QWidget* _ecran;
  QWidget* _poignee;
  QLabel* _titre;
  QVBoxLayout* _corps;
  double _part = 0, _min = 0, _max = 0;
  int _yGlisse = -1;
};

// One person offered by a pointing sheet: the line shown and the text its search looks in.
struct PersonneChoixSalle {
  QIcon icone;
  QString texte;
  QString recherche;
};
struct NomsChoixSalle {
  const char* feuille;
  const char* recherche;
  const char* liste;
  const char* vide;
};
// The sheet that points someone by hand: a search over the people's texts, the empty text, a tap or
// Enter closing it and handing over the index of the one chosen.
FeuilleSalle* feuilleChoixSalle(QWidget* ecran, const NomsChoixSalle& noms, const QString& titre,
                                const QList<PersonneChoixSalle>& personnes, const QString& texteVide,
                                std::function<void(int)> choisi);
// Tells how a check-in went, over the screen's window: `refus`, after the name, when it was not
// recorded; gives whether it was.
bool avisPointageSalle(QWidget* fenetre, const QString& nom, const QString& refus);
