#include "fixture_taxes.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/connexion_sqlite.h"
#include "documents/scanner_screen.h"
#include "support/ecran_essai.h"
#include "ui/barre_titre.h"

bool PaiementMobileEnregistre::confirmer(double montant, const QString& devise) {
  const ActionPaiementMobile action = args.value("onFinalize").value<ActionPaiementMobile>();
  if (!action) return false;
  const bool fait = attendre(action(montant, devise));
  if (fait && page) Navigateur::de(page)->back();
  return fait;
}

void FixtureTaxes::SetUp() {
  TestServeurEssai::SetUp();
  ouvrirBasePrete();
  raccorderTaxes();
  mobile = {};
  Pages::enregistrer("PaiementMobileAbonne", [](const QVariantMap& args) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addWidget(barreTitre(w, "Paiement " + args.value("modePaiement").toString()));
    l->addStretch(1);
    mobile.args = args;
    mobile.page = w;
    return w;
  });
  Pages::enregistrer("ScannerScreen", [](const QVariantMap&) { return new ScannerScreen; });
  auto& p = PreferencesStore::instance();
  p.setString("idm", "M1");
  p.setString("idsuc", "S1");
  p.setString("role", "Admin");
  p.setString("email", "agent@taxes.cd");
  p.setString("nom", "Kasongo");
  p.setString("entreprise", "Mairie de Kolwezi");
  p.setString("nomsuccursale", "Commune de Dilala");
  p.setString("adresse", "Av. de la Mairie 1");
  p.setString("telephone", "0990001122");
  p.setString("auto_sync_active", "non");
  p.setString("internet_only", "non");
  horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)));
  theme::appliquer(false);
  chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
  spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirRecu("Ticket 58");
  partage::setAction([this](const Partage& pa) {
    partages << pa;
    return true;
  });
  _nav = new Navigateur;
  _nav->resize(430, 820);
  _nav->show();
}

void FixtureTaxes::TearDown() {
  fermerDialogues();
  delete _nav;
  Pages::retirer("PaiementMobileAbonne");
  Pages::retirer("ScannerScreen");
  mobile = {};
  partage::setAction({});
  LargeurTicket::choisir(std::nullopt);
  ImprimantesChoisies::choisirRecu({});
  ServiceImpression::definir(nullptr);
  chemins::setDossierDocuments({});
  horloge::reinitialiser();
  TestServeurEssai::TearDown();
}

void FixtureTaxes::setEnLigne(bool oui) {
  PreferencesStore::instance().setString("internet_only", oui ? "oui" : "non");
}

QDialog* FixtureTaxes::dialogue(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
  return nullptr;
}

void FixtureTaxes::capturer(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    pomper(150);
    QWidget* cible = w->window();
    for (QWidget* haut : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(haut) && haut->isVisible()) cible = haut;
    cible->grab().save(dossier + "/taxes_" + nom + (sombre ? "_sombre" : "_clair") + ".png");
  }
  theme::appliquer(false);
}

QByteArray FixtureTaxes::pdfDuTravail(int n) const {
  QFile f(QDir(spool->dossier()).filePath(QString::number(n) + ".pdf"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void FixtureTaxes::semer(const QString& table, Row r) {
  if (!r.contains("idm")) r.insert("idm", "M1");
  DatabaseService::instance().insert(table, r);
}

Rows FixtureTaxes::lignes(const QString& sql) { return DatabaseService::instance().rawQuery(sql); }

Rows FixtureTaxes::operationsServeur() {
  Rows r;
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    r = b.rawQuery("SELECT * FROM essai_operations_paiement_taxes ORDER BY id");
  });
  return r;
}
