#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include "core/types.h"
#include "depenses/ajout_depense_sheet.h"
#include "depenses/depenses_service.h"
#include "depenses/sources_fonds.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;

// The firm's expenses over a period and a branch: search, quick periods, cancellation, the exit
// voucher of a card, the entry form and the upload of the device's waiting rows.
class DepensesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit DepensesScreen(QWidget* parent = nullptr);
  ~DepensesScreen() override;

  // State read by the form and by tests.
  const ContexteDepenses& contexte() const { return _ctx; }
  const Rows& lignes() const { return _lignes; }
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe; }
  bool demarre() const { return _demarre; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QString cleRapide() const { return _cleRapide; }
  QString succursaleId() const { return _sucId; }
  QString succursaleNom() const { return _sucNom; }
  QStringList modesPaiement() const { return _modes; }
  QString modeDefaut() const { return _modeDefaut; }
  SourcesFonds& sources() { return _sources; }
  QString categorie() const { return _categorie; }
  void setCategorie(const QString& c) { _categorie = c; }
  QStringList entreesMenu() const;
  AjoutDepenseSheet* feuille() const { return _feuille; }
  // The cards shown, after the search.
  ModeleLignes* modele() const { return _modele; }
  QListView* vue() const { return _vue; }

  void fetchDepenses();
  void envoiDepenses();
  QCoro::Task<> changeDepenseStatus(qint64 id);
  void _applyDepQuick(const QString& cle);
  void appliquerPeriode(QDate debut, QDate fin);
  void choisirSuccursale(const QString& id, const QString& nom);
  void setRecherche(const QString& texte);
  AjoutDepenseSheet* showAddDepenseBottomSheet();
  QCoro::Task<> _chargerModes();
  QCoro::Task<> _chargerSourcesFonds();
  // The period read with the platform's range picker; the dialog for the report.
  QCoro::Task<> _pickDepRange();
  QCoro::Task<> _chooseSuccursale();

 Q_SIGNALS:
  void listeChargee();
  void envoiTermine();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> demarrer();
  QCoro::Task<> charger(quint64 numero, QString idSuc, QDate debut, QDate fin);
  QCoro::Task<> envoyer();
  QCoro::Task<> imprimer(Row ligne);
  // The swipe (here the Delete key on a card) asks its own question before the same cancellation.
  QCoro::Task<> confirmerSuppression(qint64 id, bool parGlissement);
  void montrer();
  void majPeriode();
  static QVariant donneesCarte(const Row& r, int role);

  ContexteDepenses _ctx;
  Rows _lignes;
  bool _chargement = true;
  bool _occupe = false;
  bool _demarre = false;
  quint64 _numeroCharge = 0;
  QString _recherche;
  QDate _debut, _fin;
  QString _cleRapide = QStringLiteral("month");
  QString _sucId, _sucNom;
  QStringList _modes{QStringLiteral("Cash")};
  QString _modeDefaut = QStringLiteral("Cash");
  QString _categorie;
  SourcesFonds _sources;
  QPointer<AjoutDepenseSheet> _feuille;

  QLabel* _sousTitre = nullptr;
  QToolButton* _menu = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QPushButton* _periode = nullptr;
  QList<QPushButton*> _puces;
  QStackedWidget* _pile = nullptr;
  QListView* _vue = nullptr;
  ModeleLignes* _modele = nullptr;
  QWidget* _voileEnvoi = nullptr;
  QPushButton* _ajouter = nullptr;
};
