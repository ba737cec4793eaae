#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "auth/utilisateurs_service.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"

class BoutonOccupe;
class ChampTelephoneWhatsapp;

// The firm's users: list, search, add, edit, delete, import, export and their last positions.
// Only an Admin changes anything; the mode (server or local table) is fixed when it opens.
class GestionUtilisateursScreen : public QWidget {
  Q_OBJECT
 public:
  explicit GestionUtilisateursScreen(QWidget* parent = nullptr);
  ~GestionUtilisateursScreen() override;

  // The map opens in the embedded web page when one is registered, else in the system browser;
  // tests replace the way it opens.
  static void setOuvreurCarte(std::function<void(const QUrl&)> ouvreur);
  // Preference holding the map service's address.
  static constexpr auto kCleServiceCarte = "carte_service_adresse";

  // "Position jamais enregistrée" / "Position mise à jour le ..." of a stored date.
  static QString formatLocDate(const QVariant& valeur);
  // The map address for a user, or an empty address when his position is unknown.
  static QUrl adresseCarte(const Row& utilisateur);

  const Rows& utilisateursFiltres() const { return _filtres; }
  bool enChargement() const { return _loading; }
  bool occupe() const { return _busy; }
  UtilisateursService& service() { return _service; }

  void showAddModal();
  void showEditModal(const Row& utilisateur);
  void deleteUser(const Row& utilisateur);
  void fetchUsers();

 Q_SIGNALS:
  void listeChargee();
  void operationTerminee();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class FormulaireUtilisateur;
  QCoro::Task<> init();
  QCoro::Task<> chargerUtilisateurs();
  QCoro::Task<> supprimer(Row utilisateur);
  QCoro::Task<> importer();
  QCoro::Task<> exporter();
  void filtrer();
  void afficherListe();
  void setLoading(bool l);
  void setBusy(bool b);
  void toast(const QString& message, bool erreur = false);
  void localiser(const Row& utilisateur);
  void ouvrirFormulaire(const std::optional<Row>& utilisateur);
  QWidget* carteUtilisateur(const Row& u);

  ContexteUtilisateurs _ctx;
  UtilisateursService _service;
  Rows _tous;
  Rows _filtres;
  QList<QPair<QString, QString>> _succursales;  // id_suc, nom_succursal
  bool _loading = true;
  bool _busy = false;
  int _requete = 0;
  int _colonnes = 0;
  QPointer<QDialog> _formulaire;

  QWidget* _barre;
  QLabel* _titre;
  QToolButton* _menu = nullptr;
  QLineEdit* _recherche;
  QLabel* _compte;
  QLabel* _mode;
  QStackedWidget* _zone;
  QScrollArea* _defilement;
  QWidget* _grilleHote;
  QGridLayout* _grille;
  QPushButton* _ajouter = nullptr;
};

// The sheet that adds or edits one user.
class FormulaireUtilisateur : public QDialog {
  Q_OBJECT
 public:
  FormulaireUtilisateur(GestionUtilisateursScreen* ecran, const std::optional<Row>& utilisateur);
  // First failing check's message, or empty.
  QString verifier() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> enregistrer();
  void placer();

  QPointer<GestionUtilisateursScreen> _ecran;
  std::optional<Row> _utilisateur;
  QString _telephone;
  bool _telephoneValide = true;
  QString _idSuc;  // the branch the user is in, or the first one offered; empty: the signed-in one
  QLineEdit* _nom;
  QComboBox* _civilite;
  QLineEdit* _username;
  QLineEdit* _motDePasse;
  ChampTelephoneWhatsapp* _tel;
  QLineEdit* _sms;
  QComboBox* _role;
  QComboBox* _succursale = nullptr;
  QMap<QString, QCheckBox*> _switches;
  BoutonOccupe* _enregistrer;
};
