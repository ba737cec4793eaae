#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/comptage_ventes.h"
#include "core/types.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/montants_tuiles.h"
#include "ui/declarations_widgets.h"

class Minuterie;
class QJsonValue;
class ModeleLignes;
class GrilleTuiles;

// One entry of a board's menu.
struct EntreeMenuTableau {
  QString texte;
  QString valeur;
  enum Condition { Toujours, Admin, RapportVente } condition = Toujours;
};

// What sets the tables board and the reservations board apart; everything else they share.
struct OptionsTableau {
  QString nomEcran;
  QString titre;
  QString unite;  // after the count under the title
  QString indicationRecherche;
  QString titreAjout;
  QString indicationNom;
  QString mot;       // "table" or "réservation", in the refusals and the dialogs
  QString motTitre;  // "Table" or "Réservation", before a name that exists already
  QString titreModifier;
  QString erreurComptage;
  // A success text of the tables push said the board's own way; empty keeps the push's.
  QString succesEnvoi;
  bool ajoutAdminSeul = false;
  // Reads internet_only: online, every read and write goes to the board's endpoint and a poll
  // watches the tables version. Otherwise always local.
  bool enLigneSelonAppareil = false;
  // A tap asks for a waiter when the table has none and opens the device's order screen; otherwise
  // the standalone order screen with an empty waiter.
  bool choixServeur = false;
  // A load shows the progress indicator (the reservations board shows it only while it pushes).
  bool indicateurAuChargement = true;
  // The open total: tot_pv + tva − remise, or tot_pv alone.
  bool totalAvecTaxes = true;
  QList<EntreeMenuTableau> menu;
};

// A board of the branch's live tbl rows: a grid of tiles showing each row's open total and waiter,
// add, rename and delete, and the way to the row's order screen.
class TableauTables : public QWidget {
  Q_OBJECT
 public:
  TableauTables(OptionsTableau options, QWidget* parent = nullptr);
  ~TableauTables() override;

  // Tests: the seed of every board's random source made from now on (none: a system seed).
  static void setGraineHasard(std::optional<quint32> graine);
  static constexpr int kPeriodePollMs = 10000;
  static constexpr int kPremierPollMaxMs = 3000;

  const OptionsTableau& options() const { return _options; }
  const Rows& tables() const { return _tables; }
  const Rows& tablesAffichees() const { return _tablesAffichees; }
  int nombre() const { return _nombre; }
  bool chargement() const { return _chargement; }
  bool enLigne() const { return _enLigne; }
  bool ouvert() const { return _ouvert; }  // the opening steps are done
  SommesDevises montant(const QString& iu) const { return _montants->montant(iu).value_or(SommesDevises{}); }
  bool montantConnu(const QString& iu) const { return _montants->montant(iu).has_value(); }
  int montantsConnus() const { return _montants->connus(); }
  int colonnes() const;
  QString derniereVersion() const { return _derniereVersion; }
  bool pollEnCours() const { return _pollEnCours; }
  bool minuteriePoll() const { return _minuteriePoll != nullptr; }
  int dernierPremierDelai() const { return _premierDelai; }
  QListView* grille() const;
  QMenu* menu() const { return _menu; }

  QCoro::Task<> _fetchTables(bool silent = false);
  // What the title shows the count of.
  ComptageVentes comptage();
  ComptageVentes lireNombreVentes;
  void _startTablesPolling();
  void _stopTablesPolling();
  QCoro::Task<> _pollTablesVersion();
  void didChangeAppLifecycleState(Qt::ApplicationState etat);
  void _filterTables();
  QCoro::Task<std::optional<SommesDevises>> _getTotalAmount(QString iu);
  QCoro::Task<> _addTable(QString nom);
  QCoro::Task<> _updateTable(QString id, QString nom);
  QCoro::Task<> _deleteTable(QString id, bool occupee);
  void showCustomModal();
  QCoro::Task<Rows> _getServeurs();
  QCoro::Task<> _updateServeur(QString idTable, QString serveur);
  QCoro::Task<> envoiTables();
  // A tap on a tile, and a swipe on it (to the right renames, to the left deletes).
  QCoro::Task<> _ouvrirTable(Row table);
  void _glisser(const Row& table, bool versLaDroite);
  void _ouvrirAjout();
  void _choixMenu(const QString& valeur);

 Q_SIGNALS:
  void tablesChargees();
  void dialogueOuvert(QDialog* dialogue);  // add, rename, delete, information or the waiter sheet

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _init();
  // Online: the change posted, its outcome said, the tables read again (and counted) once it went through.
  QCoro::Task<> _envoyerEnLigne(QString action, QList<QPair<QString, QString>> champs, QString succes,
                                bool recompter);
  // Locally: one tbl row changed; a failure goes to the message bar.
  QCoro::Task<> _changerLocal(QString id, Row valeurs);
  void _recharger();
  void _loadRole();
  void _setChargement(bool v);
  void _montrerTables();
  void _chargerMontants();
  void _dimensionner();
  void _barre(const QString& texte);
  void _toast(const QString& texte);
  void _remplirMenu();
  QWidget* _construireBarre();
  QDialog* _dialogue(const char* nom, const QString& titre);
  QDialog* _feuilleServeurs(const Rows& serveurs, std::shared_ptr<std::optional<QString>> choix);
  QCoro::Task<std::optional<QString>> _choisirServeur(Rows serveurs);

  OptionsTableau _options;
  Rows _tables;
  Rows _tablesAffichees;
  int _nombre = 0;
  bool _chargement = false;
  int _chargements = 0;
  QString _role;
  QString _voirRapportVente;
  QString _secteur = QStringLiteral("secteur");
  bool _enLigne = false;
  bool _ouvert = false;
  QString _derniereVersion;
  bool _pollEnCours = false;
  Minuterie* _minuteriePoll = nullptr;
  int _premierDelai = -1;
  QRandomGenerator _hasard;
  MontantsTuiles* _montants = nullptr;
  quint64 _numeroTables = 0;

  QLabel* _sousTitre = nullptr;
  QLineEdit* _recherche = nullptr;
  ModeleLignes* _modele = nullptr;
  GrilleTuiles* _grille = nullptr;
  QWidget* _attente = nullptr;
  QToolButton* _ajout = nullptr;
  QMenu* _menu = nullptr;
};
