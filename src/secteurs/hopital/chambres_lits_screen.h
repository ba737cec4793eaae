#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/hopital/chambres_lits.h"
#include "secteurs/hopital/liste_peinte_hopital.h"

class Anneau;
class QDialog;
class QLineEdit;
class QListView;
class QPushButton;
class ModeleCartes;
struct EnvoiHopital;

// A searched list of room or bed cards: a card dragged to the right asks for its edit, to the left
// for its deletion, and stays in the list either way. Each change uploads the whole table.
class ListeCartesHopital : public QWidget {
  Q_OBJECT
 public:
  Rows lignes() const;
  bool envoiEnCours() const { return _envoiEnCours; }
  QListView* liste() const { return _vue; }
  virtual void showAddDialog() = 0;
  virtual void showEditDialog(const Row& ligne) = 0;
  virtual QCoro::Task<> showDeleteDialog(qint64 id) = 0;
  virtual void refreshClasses() = 0;

 protected:
  // `vide`: what the list says when it has no card.
  ListeCartesHopital(const QString& nom, const QString& indication, const QString& pluriel,
                     const QString& ajout, const QString& vide, const EnvoiHopital& envoi, QWidget* parent);
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  virtual void toucher(const Row&) {}
  void apresChangement();
  // Fields of a dialog that a tap beside it does not close; "Annuler" and a green button under them.
  QDialog* dialogue(const QString& nom, const QString& titre, const QString& valider);
  QLineEdit* champ(QDialog* d, const QString& libelle, const QString& objet, const QString& valeur = {});

  ModeleCartes* _modele = nullptr;
  QString _recherche;
  QString _table;

 private:
  void setEnvoiEnCours(bool oui);
  const EnvoiHopital& _envoi;
  bool _envoiEnCours = false;
  QLineEdit* _champRecherche = nullptr;
  QListView* _vue = nullptr;
  Anneau* _anneau = nullptr;
  QPushButton* _ajouter = nullptr;
  listePeinteHopital::GlisseCarte _glisse;
};

// The rooms of the firm and branch with the patients lying in each.
class ChambreHopitalScreen : public ListeCartesHopital {
  Q_OBJECT
 public:
  explicit ChambreHopitalScreen(QWidget* parent = nullptr);
  const QList<OccupationChambre>& occupation() const { return _occupation; }
  void showAddDialog() override;
  void showEditDialog(const Row& ligne) override;
  QCoro::Task<> showDeleteDialog(qint64 id) override;
  void refreshClasses() override;

 protected:
  void toucher(const Row& ligne) override;

 private:
  void choisirCategorie(QLineEdit* champ);
  std::optional<FicheChambre> lireFiche(QDialog* d);
  QCoro::Task<> addClass(QPointer<QDialog> d);
  QCoro::Task<> updateClass(QPointer<QDialog> d, qint64 id);
  QList<OccupationChambre> _occupation;
};

// The beds of the firm and branch; the occupant is shown by the room detail only.
class LitScreen : public ListeCartesHopital {
  Q_OBJECT
 public:
  explicit LitScreen(QWidget* parent = nullptr);
  void showAddDialog() override;
  void showEditDialog(const Row& ligne) override;
  QCoro::Task<> showDeleteDialog(qint64 id) override;
  void refreshClasses() override;

 private:
  void choisirChambre(QLineEdit* champ);
  QCoro::Task<> addClass(QPointer<QDialog> d);
  QCoro::Task<> updateClass(QPointer<QDialog> d, qint64 id);
};
