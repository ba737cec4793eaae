#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "core/types.h"

class ModeleLignes;
class QDialog;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
struct ReponseServeur;
class DialogueApprenantReseau;

// The pupil register of a school's local network, one screen for both roles: on the serving post it
// reads and writes its own database; on a client post it goes through the serving post's routes at
// the address `server_url`, and reads its own database only for the form's lists and the detail sheet.
// Every text says "apprenant", whatever the sector.
class RegistreReseauScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Poste { Serveur, Client };

  Poste poste() const { return _poste; }
  bool client() const { return _poste == Poste::Client; }
  const Rows& rows() const { return _rows; }
  QString searchText() const { return _searchText; }
  QString serverUrl() const { return _serverUrl; }
  bool serverUrlKnown() const { return _serverUrlKnown; }
  bool loading() const { return _loading; }

  QCoro::Task<> initializeDatabase();
  QCoro::Task<> rafraichirDonnees();
  void surRechercheModifiee(const QString& texte);

  DialogueApprenantReseau* showApprenantDialog(std::optional<Row> apprenant = std::nullopt);
  QCoro::Task<> addOrUpdateApprenant(Row apprenant, bool isUpdate = false);
  QCoro::Task<> confirmerSuppression(Row apprenant);
  QCoro::Task<> deleteApprenant(qint64 id);
  QDialog* _showDetailBottomSheet(const Row& apprenant);
  // The sheet's "Générer": the fee situation as a PDF in the temporary folder, then its actions.
  QCoro::Task<> _printFraisDetails(QPointer<QWidget> contexte, Rows lignes, Row apprenant);
  // The file the last document went to, and the copy the last "Sauvegarder" made (tests read them).
  QString dernierPdf() const { return _dernierPdf; }
  QString derniereCopie() const { return _derniereCopie; }

  // The fee payment: the history gathered (on a client post from the serving post; no answer, no
  // dialog), then the dialog; gives it, or null.
  QCoro::Task<QDialog*> showPaymentDialog(Row apprenant);
  // Writes a payment row where this post keeps them; gives whether it was recorded.
  QCoro::Task<bool> enregistrerPaiement(Row ligne, QString anneeCourante);
  void jouerSonClic();
  void ouvrirRecu();

  // The class reports, on the post's own database.
  QDialog* showListeDialog();
  QDialog* showRecouvrerAutreDialog();
  QCoro::Task<> _openListeReport(QPointer<QWidget> contexte, QString option, QString section, QString classe,
                                 QString frais);
  QCoro::Task<> _openRecouvrementReport(QPointer<QWidget> contexte, QString option, QString section,
                                        QString classe, QString critere, QString frais, QString annee);

  // The manual exchange of the branch's pupils with the firm's server; each does nothing while one runs.
  QCoro::Task<> envoiApprenants();
  QCoro::Task<> recevoirApprenants();
  bool echangeEnCours() const { return _echangeEnCours; }

  // Client post only.
  void chargerAdresseServeur();
  QDialog* montrerAdresseServeur();
  QCoro::Task<> verifierServeur(QString url);

  QStringList entreesMenu() const;
  void choisirMenu(const QString& entree);
  // What a row's button or the card opens ("Payer", "Détail", "Modifier", "Supprimer").
  void ouvrirParNom(const QString& nom, const Row& ligne);
  void glisser(int rang, bool versLaFin);
  QString adresseMessages() const;

  // A message at the bottom of the register for 4 s, and the client's red toast.
  void message(const QString& texte);
  void toast(const QString& texte);

 Q_SIGNALS:
  // After each reload, applied or not, and after each save has ended.
  void listeChargee();
  void enregistrementFini();

 protected:
  explicit RegistreReseauScreen(Poste poste, QWidget* parent = nullptr);
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* _buildAppBar();
  void afficher();
  QCoro::Task<> refreshServeur();
  QCoro::Task<> refreshClient();
  void enregistrerServeur(Row apprenant, bool isUpdate);
  QCoro::Task<> enregistrerClient(Row apprenant, bool isUpdate);
  // The server's answer to whether a pupil's data is taken: go on (Libre), said and reload (Echec), or
  // `pris` said or the screen gone (Arret).
  enum class Verification { Libre, Echec, Arret };
  QCoro::Task<Verification> verifierLibre(QString adresse, QString route, QString pris);
  // Pupil after pupil, by code, firm and branch; throws where it stops.
  // `depuis`: the push's acknowledgements when the request left (FusionRecue).
  QCoro::Task<> importerApprenants(QJsonArray data, quint64 depuis);
  // Marks an exchange with the server as running (false when one already is) and ends it.
  bool debuterEchange();
  void finirEchange();
  // A report written to the temporary folder, then "AFFICHER" (a dated copy under Quovane, shown) or
  // "PARTAGER".
  QCoro::Task<> offrirRapport(QString titre, QString question, QString chemin, QString prefixe,
                              QString partage);

  Poste _poste;
  Rows _rows;
  QString _searchText;
  QString _serverUrl;
  bool _serverUrlKnown = false;
  bool _loading = false;
  bool _echangeEnCours = false;
  int _demande = 0;  // the latest list request: an older answer is dropped

  ModeleLignes* _modele = nullptr;
  QLineEdit* _recherche = nullptr;
  QToolButton* _menu = nullptr;
  QListView* _liste = nullptr;
  QWidget* _vide = nullptr;
  QWidget* _voile = nullptr;
  QPushButton* _ajouter = nullptr;
  QPointer<QDialog> _dialogueAdresse;
  QString _dernierPdf, _derniereCopie;
};

// The serving post's register.
class ApprenantsServeurScreen : public RegistreReseauScreen {
  Q_OBJECT
 public:
  explicit ApprenantsServeurScreen(QWidget* parent = nullptr)
      : RegistreReseauScreen(Poste::Serveur, parent) {}
};

// A client post's register.
class ApprenantsClientScreen : public RegistreReseauScreen {
  Q_OBJECT
 public:
  explicit ApprenantsClientScreen(QWidget* parent = nullptr) : RegistreReseauScreen(Poste::Client, parent) {}
};
