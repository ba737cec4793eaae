#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <memory>

#include "core/avis_reception.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/registre_sync.h"
#include "core/types.h"
#include "ecrans_app.h"
#include "secteurs/cooperative/dashboard_cooperative.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/navigateur.h"

namespace {

// The synced tables read, from every connection, since the last take.
class LecturesSynchronisees {
 public:
  LecturesSynchronisees() {
    ConnexionSqlite::observerLectures([this](const QStringList& tables) {
      const QMutexLocker v(&_mutex);
      for (const QString& t : tables)
        if (registreSync::contient(t)) _tables.insert(t);
    });
  }
  ~LecturesSynchronisees() { ConnexionSqlite::observerLectures(nullptr); }
  QStringList prendre() {
    const QMutexLocker v(&_mutex);
    QStringList l(_tables.begin(), _tables.end());
    _tables.clear();
    l.sort();
    return l;
  }

 private:
  QMutex _mutex;
  QSet<QString> _tables;
};

// Whether any part of the page shows `texte`: a label, a button, a cell of a list or table.
bool montre(const QWidget* page, const QString& texte) {
  for (const auto* l : page->findChildren<QLabel*>())
    if (l->isVisibleTo(page) && l->text().contains(texte)) return true;
  for (const auto* b : page->findChildren<QAbstractButton*>())
    if (b->isVisibleTo(page) && b->text().contains(texte)) return true;
  for (const auto* v : page->findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* m = v->model();
    if (!m || !v->isVisibleTo(page)) continue;
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < m->columnCount(); ++c)
        for (const int role : {int(Qt::DisplayRole), int(Qt::UserRole), int(Qt::UserRole) + 1}) {
          const QVariant d = m->index(r, c).data(role);
          if (d.toString().contains(texte)) return true;
          for (const QVariant& x : d.toMap())
            if (x.toString().contains(texte)) return true;
        }
  }
  return false;
}

// A row as a pull writes it: every required column filled, in use, in the firm and branch of the device.
Row ligneRecue(const QString& table, const QString& colonne, const QString& texte, const Row& autres) {
  Row r;
  for (const Row& c : DatabaseService::instance().rawQuery(
           QStringLiteral("SELECT name, \"notnull\" AS requis, dflt_value, pk FROM pragma_table_info(?)"),
           {table})) {
    const QString nom = c.value(QStringLiteral("name")).toString();
    if (c.value(QStringLiteral("requis")).toInt() && c.value(QStringLiteral("dflt_value")).isNull() &&
        !c.value(QStringLiteral("pk")).toInt())
      r.insert(nom, nom + QStringLiteral("-1"));
    if (nom == QLatin1String("idm")) r.insert(nom, QStringLiteral("M1"));
    if (nom == QLatin1String("id_suc") || nom == QLatin1String("idsuc")) r.insert(nom, QStringLiteral("S1"));
    if (nom == QLatin1String("status")) r.insert(nom, QStringLiteral("0"));  // in use
  }
  for (auto it = autres.begin(); it != autres.end(); ++it) r.insert(it.key(), it.value());
  r.insert(colonne, texte);
  return r;
}

// Tables a page reads without showing them.
const QStringList& luesNonMontrees() {
  static const QStringList l = {
      QStringLiteral("MembresEpargneScreen : operations"),   // counted for a console line
      QStringLiteral("Dashboard : unite_mesure"),            // looked up to seed the default units
      QStringLiteral("Dashboard : compte_tresorerie"),       // looked up to seed the default accounts
      QStringLiteral("HotelDashboard : compte_tresorerie"),  // the same
  };
  return l;
}

class SuiviPages : public PagesSeules {
 protected:
  void SetUp() override {
    PagesSeules::SetUp();
    // A page that asks something when it opens must not hold the walk.
    QObject::connect(&_fermeDialogues, &QTimer::timeout, [] {
      rejeterDialogues();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) m->close();
    });
    _fermeDialogues.start(20);
  }
  void TearDown() override {
    _fermeDialogues.stop();
    PagesSeules::TearDown();
  }

  // The pages among `noms` that do not read again, on a reception naming it, a synced table they read
  // when shown: "page : table".
  QStringList sansSuivi(const QStringList& noms) {
    QStringList fautes;
    LecturesSynchronisees lectures;
    for (const QString& nom : noms) {
      qInfo().noquote() << "[SuiviPages]" << nom;
      auto nav = std::make_unique<Navigateur>();
      nav->resize(1280, 800);
      nav->show();
      lectures.prendre();
      nav->push(nom);
      // Work that never ends would hold every page after it: the walk stops there.
      bool fini = attendreCalme();
      for (const QString& table : fini ? lectures.prendre() : QStringList()) {
        AvisReception::signaler({table});
        if (!(fini = attendreCalme())) break;
        const QString faute = nom + QStringLiteral(" : ") + table;
        if (!lectures.prendre().contains(table) && !luesNonMontrees().contains(faute)) fautes << faute;
      }
      rejeterDialogues();
      nav.reset();
      // The co-operative's figures tick every 3 s for the process once its home opened: their reads
      // are no page's.
      DashboardController::instance().onClose();
      if (!attendreCalme() || !fini)
        return fautes << nom + QStringLiteral(" : ce que la page a lancé ne finit pas");
    }
    return fautes;
  }

  QTimer _fermeDialogues;
};

// The pages that read synced tables and rightly do not read them again on a reception, by reason.
const QStringList& pagesSansSuivi() {
  static const QStringList l = {
      // Web pages and the PDF reader: nothing of the base on them.
      QStringLiteral("CustomWebView"),
      QStringLiteral("MyInAppWebView"),
      QStringLiteral("_VueWeb"),
      QStringLiteral("_EcranWeb"),
      QStringLiteral("LirePDF"),
      // Forms and report tools: their pickers are read when they open; reading them again would undo
      // what the user typed or chose.
      QStringLiteral("AjouterProduitScreen"),
      QStringLiteral("ModifierProduitScreen"),
      QStringLiteral("HorairesServiceScreen"),
      QStringLiteral("HotelConfigScreen"),
      QStringLiteral("ImportApprenantsScreen"),
      QStringLiteral("BaremesFraisAnneeScreen"),
      QStringLiteral("PassageClasseScreen"),
      QStringLiteral("CommuniquesEcoleScreen"),
      QStringLiteral("RapportPresenceEcoleScreen"),
      QStringLiteral("RapportReinscriptionsScreen"),
      QStringLiteral("showPaymentDialog"),
      QStringLiteral("showRecouvrerAutreDialog"),
      // One document printed or previewed as it was asked for.
      QStringLiteral("AppercuBonVentes"),
      QStringLiteral("AppercuProformaVentes"),
      QStringLiteral("AppercuVentes"),
      QStringLiteral("ImprimerBonEncoreScreen"),
      QStringLiteral("ImprimerBonScreen"),
      QStringLiteral("ImprimerConsultationScreen"),
      QStringLiteral("ImprimerProformaEncoreScreen"),
      QStringLiteral("ImprimerProformaScreen"),
      QStringLiteral("ImprimerVentesEncoreScreen"),
      QStringLiteral("ImpressionTransaction"),
      QStringLiteral("CarteEleveScreen"),
      // The rows waiting to be sent, which a reception never changes.
      QStringLiteral("SyncStatsScreen"),
  };
  return l;
}

// The rule of every screen: what a reception brings into a table it shows is on it without reopening it.
TEST_F(SuiviPages, ChaquePageRelitLesTablesSynchroniseesQuElleMontre) {
  QStringList noms = Pages::noms();
  for (const QString& sans : pagesSansSuivi()) {
    EXPECT_TRUE(noms.contains(sans)) << sans.toStdString() << " n'est plus une page";
    noms.removeOne(sans);
  }
  const QStringList fautes = sansSuivi(noms);
  EXPECT_TRUE(fautes.isEmpty()) << fautes.join(QLatin1Char('\n')).toStdString();
}

// One list of each family, open before a row of its table arrives from another device: the row is on
// it once the reception names the table, and not before.
TEST_F(SuiviPages, UneListeDeChaqueFamilleMontreLaLigneRecue) {
  struct Cas {
    const char* secteur;
    const char* page;
    const char* table;
    const char* colonne;
    Row autres;
  };
  const QList<Cas> cas = {
      {"BOUTIQUE", "ProduitsScreen", "produits", "produit", {}},
      {"ECOLE", "ClassesScreen", "classes", "nom", {}},
      {"HOPITAL", "PatientsScreen", "patients", "nom", {}},
      {"SALLE DE SPORT", "AbonnesSalleScreen", "abonnes_salle", "nom", {}},
      {"SALON DE COIFFURE MIXTE", "ServicesSalonScreen", "services_salon", "nom_service", {}},
      {"PARKING", "ParkingTarifsScreen", "parking_tarifs", "libelle", {}},
      {"TRANSPORT ET LOGISTIQUE", "ChauffeursPage", "chauffeurs", "nom", {}},
      {"COLLECTE DES TAXES / PAIEMENTS", "ContribuablesTaxesScreen", "contribuables", "nom_contribuable", {}},
      {"LOCATION DES BIENS", "BiensLocationScreen", "biens", "nom", {}},
      {"APPARTEMENTS", "HotelLocatairesScreen", "hotel_locataires", "nom", {}},
      {"CHANGE ET MOBILE MONEY", "DevisesPage", "devises", "devise", {}},
      {"RESTAURANT", "ServeursScreen", "serveurs", "nom", {}},
      {"BOUTIQUE", "GestionPersonnel", "travailleurs", "nom", {}},
      {"SERVICE ABONNEMENT", "ZonesAbonnesScreen", "zones_abonnes", "nom", {}},
      {"EPARGNE A LA CARTE", "MembresEpargneCarteScreen", "membres_epargnes_cartes", "nom", {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.page);
    PreferencesStore::instance().setString(QStringLiteral("secteur"), QString::fromUtf8(c.secteur));
    const QString texte = QStringLiteral("Kivu %1").arg(QString::fromLatin1(c.table));
    auto* nav = new Navigateur;
    nav->resize(1280, 800);
    nav->show();
    QWidget* page = nav->push(QString::fromLatin1(c.page));
    attendreCalme();
    semis(DatabaseService::instance())
        .insert(QString::fromLatin1(c.table),
                ligneRecue(QString::fromLatin1(c.table), QString::fromLatin1(c.colonne), texte, c.autres));
    attendreCalme();
    EXPECT_FALSE(montre(page, texte)) << "montrée avant la réception";
    AvisReception::signaler({QString::fromLatin1(c.table)});
    attendreCalme();
    EXPECT_TRUE(montre(page, texte));
    rejeterDialogues();
    delete nav;
    attendreCalme();
  }
}

}  // namespace
