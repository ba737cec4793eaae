#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/hopital/registre_hopital.h"
#include "ui/carte_glissante.h"

class Anneau;
class QDialog;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The register's card: a plain click opens its menu too.
class CarteGlissable : public CarteGlissante {
  Q_OBJECT
 public:
  explicit CarteGlissable(QWidget* parent = nullptr) : CarteGlissante(parent, true) {}
};

// What a hospital register screen shows and says; the rules are in RegistreHopital.
struct VueRegistreHopital {
  const RegistreHopital* registre;
  QString indication;  // search hint
  QString titreAjout;
  QString libelleNom;  // the add dialog's first label
  QString libelleMetier;
  bool metierChoisi;  // a speciality picked from the list, else typed
  QString questionSuppression;
  QString pluriel;    // "Médecins", "Personnels" in the menu entries
  QString categorie;  // of the messages page
  bool telephoneGris;
};

class RegistreHopitalScreen : public QWidget {
  Q_OBJECT
 public:
  RegistreHopitalScreen(VueRegistreHopital vue, QWidget* parent = nullptr);
  ~RegistreHopitalScreen() override;

  const Rows& lignes() const { return _lignes; }
  bool envoiEnCours() const { return _envoiEnCours; }
  // The messages page's address.
  QUrl adresseMessages() const;
  // The specialities of the picker, in its order.
  static const QStringList& specialites();

  void showAddDialog();
  void showEditDialog(const Row& ligne);
  QCoro::Task<> showDeleteDialog(qint64 id);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> ouvrir();
  QCoro::Task<> refreshClasses();
  QCoro::Task<> enregistrer(QPointer<QDialog> d);
  QCoro::Task<> modifierLigne(QPointer<QDialog> d, qint64 id);
  void apresChangement();
  void dessiner();
  void choisirMenu(const QString& entree);
  void choisirGenre(QLineEdit* genre);
  void _selectCategorie();
  QDialog* dialogue(const QString& nom, const QString& titre, bool ajout, const Row& ligne);
  std::optional<FicheHopital> lireFiche(QDialog* d);
  void setEnvoiEnCours(bool oui);

  VueRegistreHopital _vue;
  Rows _lignes;
  QString _recherche;
  bool _envoiEnCours = false;
  QString _specialiteAjout;
  QString _specialiteModif;
  int _generation = 0;
  QLineEdit* _champRecherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QWidget* _vide = nullptr;
  Anneau* _anneau = nullptr;
  QPushButton* _ajouter = nullptr;
  QPointer<QLineEdit> _champSpecialite;  // of the dialog open
};

class MedecinsScreen : public RegistreHopitalScreen {
  Q_OBJECT
 public:
  explicit MedecinsScreen(QWidget* parent = nullptr);
};

class PersonnelMedecinsScreen : public RegistreHopitalScreen {
  Q_OBJECT
 public:
  explicit PersonnelMedecinsScreen(QWidget* parent = nullptr);
};
