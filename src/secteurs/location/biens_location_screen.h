#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/comptage_ventes.h"
#include "core/types.h"
#include "secteurs/location/biens_service.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;
class GrilleTuiles;

// The goods board of the rental sectors: the branch's goods as cards coloured free, rented or
// overdue, their add, change and delete, and the way to each rental dialog.
class BiensLocationScreen : public QWidget {
  Q_OBJECT
 public:
  enum class EtatCarte { Libre, Loue, EnRetard };

  explicit BiensLocationScreen(QWidget* parent = nullptr);
  ~BiensLocationScreen() override;

  const Rows& biens() const { return _biens; }
  const Rows& biensAffiches() const { return _affiches; }
  int nombre() const { return _nombre; }
  int colonnes() const;
  bool occupe() const { return _envois > 0; }
  bool ouvert() const { return _ouvert; }
  EtatCarte etat(const Row& bien) const;
  const QString& moisChoisi() const { return _moisChoisi; }
  const QString& anneeChoisie() const { return _anneeChoisie; }
  QListView* grille() const;
  QMenu* menu() const { return _menu; }

  QCoro::Task<> _fetchTables();
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  void _filterTables();
  // A tap on a card, and its swipe (to the right changes the good, to the left deletes it).
  void _ouvrirCarte(const Row& bien);
  void _glisser(const Row& bien, bool versLaDroite);
  void _ouvrirAjout();
  void _showEditDialog(const Row& bien);
  void _confirmerSuppression(const Row& bien);
  void _showDetailDialog(const Row& bien);
  void _showDetailsDialog(const Row& bien);
  void _showDetailPaieDialog(const Row& bien);
  void _showExpiredDialog(const Row& bien, qint64 unites, double du);
  // The rental's save and the rent's: the dialog stays open on a refusal and closes on the receipt.
  QCoro::Task<> _louer(QPointer<QDialog> d, QPointer<QPushButton> bouton, Row bien, SaisieLocation s);
  QCoro::Task<> _payerLoyer(QPointer<QDialog> d, QPointer<QPushButton> bouton, Row bien, QString mois,
                            QString annee, QString montant);
  void showMyModal(const QString& message);

 Q_SIGNALS:
  void biensCharges();
  void dialogueOuvert(QDialog* dialogue);
  void envoisFinis();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _init();
  QCoro::Task<> _apresChangement();
  QCoro::Task<> _envoyer();
  void jouerSonClic();
  void _montrer();
  void _dimensionner();
  void _barre(const QString& texte, const QColor& fond);
  void _echec(const QString& prefixe, const std::exception& e);
  // The save of the add and edit dialogs: a refusal shows why and keeps the dialog open; otherwise
  // it closes, shows what `ecrire` has to say (if anything) and the board is read again.
  void _enregistrer(QDialog* d, const SaisieBien& s, const std::function<QString(const SaisieBien&)>& ecrire,
                    const QString& tache);
  QWidget* _construireBarre();
  QDialog* _dialogue(const char* nom, const QString& titre);
  void _ouvrir(QDialog* d);
  void _ouvrirRecu();
  // Says in the closing dialog what the rental still owes; gives the closing message's addition.
  QString _avisReste(const Row& bien, QDialog* d, QVBoxLayout* l);

  BiensService _service;
  Rows _biens;
  Rows _affiches;
  QHash<QString, FinLocation> _fins;
  int _nombre = 0;
  int _envois = 0;
  bool _ouvert = false;
  quint64 _numero = 0;
  QStringList _categories;
  QString _moisChoisi;
  QString _anneeChoisie;

  QLabel* _sousTitre = nullptr;
  QLineEdit* _recherche = nullptr;
  ModeleLignes* _modele = nullptr;
  GrilleTuiles* _grille = nullptr;
  QWidget* _attente = nullptr;
  QToolButton* _ajout = nullptr;
  QMenu* _menu = nullptr;
};
