// The catalogue's tools: copying products between branches, the category repair and the
// "Rapport Stock Restant" export.
#include <qcoro/qcorofuture.h>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_genere.h"
#include "produits/copie_produits.h"
#include "produits/dialogues_outils_catalogue.h"
#include "produits/options_pdf_catalogue.h"
#include "produits/outils_catalogue.h"
#include "produits/produits_screen.h"
#include "produits/rapport_stock.h"
#include "produits/reparation_categories.h"
#include "tableur/export_excel_ecran.h"
#include "ui/avis.h"

namespace produitsScreenOutils {
namespace {
void journal(const QString& ligne) { qInfo().noquote() << ligne; }
}  // namespace
}  // namespace produitsScreenOutils

void ProduitsScreen::_showCopyProductsDialog() {
  QPointer<ProduitsScreen> self(this);
  auto* d = new CopieProduitsDialog(
      _succursales,
      [self](QString source, QString cible) -> QCoro::Task<> {
        if (self) co_await self->_copyProductsBetweenSuccursals(source, cible);
      },
      this);
  lancerTache(
      [](QPointer<QDialog> dialogue) -> QCoro::Task<> {
        co_await outilsCatalogue::attendreDialogue(dialogue);
      }(d),
      QStringLiteral("copie des produits"));
}

namespace produitsScreenOutils {
namespace {
// A whole branch's catalogue, written from a worker: the screen stays responsive. Not a coroutine:
// no frame holds the job's lambda.
QCoro::Task<ResultatCopie> copierSurFil(QString idm, QString source, QString cible, qint64 secondes) {
  static TravailleurBase copieur;
  return copieur.executer(
      [=](ConnexionSqlite& c) { return CopieProduits::copierLocal(c, idm, source, cible, secondes); });
}
}  // namespace
}  // namespace produitsScreenOutils

QCoro::Task<> ProduitsScreen::_copyProductsBetweenSuccursals(QString source, QString cible) {
  QPointer<ProduitsScreen> self(this);
  _isCopying = true;
  if (source == cible) {
    Avis::info(QStringLiteral("Les succursales doivent être différentes"), 4000, window());
    _isCopying = false;
    co_return;
  }
  const ContexteCatalogue ctx = _ctx;
  try {
    ResultatCopie r;
    if (ctx.enLigne()) {
      r = co_await CopieProduits::copierEnLigne(ctx, source, cible);
      if (!self) co_return;
    } else {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      r = co_await produitsScreenOutils::copierSurFil(ctx.idm, source, cible, horloge::epochMs() / 1000);
      if (!self) co_return;
      if (r.sources == 0) {
        Avis::info(QStringLiteral("Aucun produit trouvé dans la succursale source"), 4000, window());
        _isCopying = false;
        co_return;
      }
    }
    if (isVisible()) {
      Avis::succes(CopieProduits::messageFin(r), 5000, window());
      if (cible == ctx.idSuc) co_await chargerDonneesInitiales(true);
      if (!self) co_return;
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur lors de la copie: ") + texteErreur(e), 4000, window());
  }
  _isCopying = false;
}

QCoro::Task<> ProduitsScreen::updateCategoriesReferences() {
  QPointer<ProduitsScreen> self(this);
  _isLoading = true;
  rafraichir();
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    const auto s = co_await ReparationCategories::updateCategoriesReferences(
        DatabaseService::instance(), preference::texte(QStringLiteral("idm")));
    if (!self) co_return;
    dialoguesCatalogue::_showUpdateStatistics(this, ReparationCategories::texteStatistiques(s),
                                              s.totalProduits == 0 && s.totalVentes == 0);
    produitsScreenOutils::journal(QStringLiteral("Mise à jour des catégories terminée avec succès"));
  } catch (const std::exception& e) {
    produitsScreenOutils::journal(QStringLiteral("Erreur lors de la mise à jour des catégories: ") +
                                  texteErreur(e));
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur lors de la mise à jour: ") + texteErreur(e), 4000, window());
  }
  if (!self) co_return;
  _isLoading = false;
  rafraichir();
}

QCoro::Task<QString> ProduitsScreen::_generateProduitsPdf(Rows rows, QString nomSuccursale,
                                                          std::function<void(const QString&)> progression) {
  QElapsedTimer chrono;
  chrono.start();
  const QString n = QString::number(rows.size());
  progression(n + QStringLiteral(" produits récupérés ✓\nPréparation des données..."));
  const bool admin = preference::texte(QStringLiteral("role")) == QLatin1String("Admin");
  DonneesRapportStock d;
  d.headers = RapportStock::entetes(admin);
  RapportStock::Tableau t = RapportStock::tableau(rows, admin, false);
  d.rows = std::move(t.lignes);
  d.totalRows = std::move(t.totaux);
  d.entreprise = preference::texte(QStringLiteral("entreprise"));
  d.adresse = preference::texte(QStringLiteral("adresse"));
  d.telephone = preference::texte(QStringLiteral("telephone"));
  d.user = preference::texte(QStringLiteral("nom"));
  d.nomSuccursale = nomSuccursale;
  d.dateGen = QDateTime::currentDateTime().toString(formatsDate::kMomentStocke);
  produitsScreenOutils::journal(QStringLiteral("🟦 PDF: préparation ") + n +
                                QStringLiteral(" lignes en ") + QString::number(chrono.elapsed()) +
                                QStringLiteral(" ms"));
  progression(QStringLiteral("Génération du PDF en cours...\n(") + n + QStringLiteral(" produits · ") +
              QString::number(t.groupes) + QStringLiteral(" devise(s))"));
  // The font database is filled here, on the UI thread, before the worker measures text.
  polices_pdf::famille();
  QElapsedTimer rendu;
  rendu.start();
  const QByteArray octets =
      co_await QtConcurrent::run(&RapportStock::renderProduitsPdf, std::move(d), static_cast<int*>(nullptr));
  produitsScreenOutils::journal(QStringLiteral("🟦 PDF: rendu en ") + QString::number(rendu.elapsed()) +
                                QStringLiteral(" ms (") + QString::number(octets.size() / 1024) +
                                QStringLiteral(" Ko)"));
  progression(QStringLiteral("Enregistrement du fichier..."));
  const QString fichier = rapportGenere::ecrireCopieTravail(octets, QStringLiteral("liste_produits"));
  if (fichier.isEmpty()) throw ErreurMeruva(QStringLiteral("Le fichier PDF n'a pas pu être écrit."));
  co_return fichier;
}

QCoro::Task<> ProduitsScreen::_generateReport() {
  if (_occupe) co_return;
  QPointer<ProduitsScreen> self(this);
  const bool vivant = co_await chargerSuccursales();
  if (!vivant) co_return;
  QString idSuc, nomSuc;
  if (_ctx.admin()) {
    if (_succursales.isEmpty()) {
      Avis::info(QStringLiteral("Aucune succursale trouvée"), 3000, window());
      co_return;
    }
    const auto choix = co_await dialoguesCatalogue::choisirSuccursale(this, _succursales);
    if (!self || !choix) co_return;
    idSuc = choix->value(QStringLiteral("id_suc")).toString();
    nomSuc = choix->value(QStringLiteral("nom_succursal")).toString();
  } else {
    idSuc = _ctx.idSuc;
    for (const Row& r : _succursales)
      if (r.value(QStringLiteral("id_suc")).toString() == idSuc) {
        nomSuc = r.value(QStringLiteral("nom_succursal")).toString();
        break;
      }
  }
  if (!isVisible()) co_return;
  const QString reponse = co_await dialoguesCatalogue::choisirFormat(this);
  if (!self || reponse.isEmpty() || _occupe) co_return;
  const QString portee = reponse.section(QLatin1Char('|'), 0, 0);
  const bool stock = portee == QLatin1String("stock");
  const bool import = reponse.endsWith(QLatin1String("|import"));
  const bool classeur = import || reponse.endsWith(QLatin1String("|excel"));

  _occupe = true;
  rafraichir();
  QPointer<ProgressionRapportDialog> progres = new ProgressionRapportDialog(this);
  progres->open();
  // Every path closes the dialog once, before it shows anything else.
  bool ferme = false;
  const std::function<void()> fermerProgression = [&ferme, progres] {
    if (ferme) return;
    ferme = true;
    if (progres) {
      progres->done(QDialog::Accepted);
      progres->deleteLater();
    }
  };
  const std::function<void(const QString&)> message = [progres](const QString& m) {
    if (progres) progres->setMessage(m);
  };
  QElapsedTimer total;
  total.start();
  const ContexteCatalogue ctx = _ctx;
  const QString mode = ctx.enLigne() ? QStringLiteral("serveur") : QStringLiteral("local");
  try {
    message(QStringLiteral("Récupération des produits..."));
    produitsScreenOutils::journal(QStringLiteral("🟦 PDF: récupération produits (mode=") + mode +
                                  QStringLiteral(")..."));
    QElapsedTimer recup;
    recup.start();
    Rows rows;
    if (ctx.enLigne()) {
      ChampsFormulaire champs;
      champs.append({QStringLiteral("idm"), ctx.idm});
      champs.append({QStringLiteral("id_suc"), idSuc});
      champs.append({QStringLiteral("only_stock"), stock ? QStringLiteral("1") : QStringLiteral("0")});
      if (import) champs.append({QStringLiteral("format"), QStringLiteral("import")});
      const QJsonObject rep = co_await CatalogueService::appelerLeServeur(
          ctx.internetOnly, QStringLiteral("export_produits"), champs);
      if (!rep.value(QStringLiteral("data")).isArray())
        throw ErreurMeruva(QStringLiteral("Réponse du serveur illisible"));
      rows = CatalogueService::lignesJson(rep.value(QStringLiteral("data")));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      rows = RapportStock::produitsLocaux(*db, ctx.idm, idSuc, stock, import);
    }
    const qint64 msRecup = recup.elapsed();
    produitsScreenOutils::journal(QStringLiteral("🟦 PDF: ") + QString::number(rows.size()) +
                                  QStringLiteral(" produits récupérés en ") + QString::number(msRecup) +
                                  QStringLiteral(" ms (mode=") + mode + QLatin1Char(')'));
    const QString nomAffiche = nomSuc.isEmpty() ? QStringLiteral("cette succursale") : nomSuc;
    if (rows.isEmpty()) {
      fermerProgression();
      if (self)
        Avis::info((stock ? QStringLiteral("Aucun produit avec un stock supérieur à 0 dans ")
                          : QStringLiteral("Aucun produit dans ")) +
                       nomAffiche + QLatin1Char('.'),
                   5000, window());
    } else if (classeur) {
      message(QString::number(rows.size()) +
              QStringLiteral(" produits récupérés ✓\nCréation du classeur Excel..."));
      LignesTableur lignes;
      if (import) {
        QHash<QString, QString> cats;
        if (!ctx.enLigne()) {
          try {
            Executor* db = co_await DatabaseService::instance().database();
            cats = RapportStock::categoriesImport(*db, ctx.idm);
          } catch (const std::exception& e) {
            produitsScreenOutils::journal(QStringLiteral("Export import : catégories illisibles (") +
                                          texteErreur(e) + QLatin1Char(')'));
          }
        }
        lignes = RapportStock::_construireLignesProduitsImport(rows, cats);
      } else {
        lignes = RapportStock::_construireLignesProduitsExcel(rows, ctx.admin());
      }
      fermerProgression();
      if (self && isVisible()) {
        const QString nom =
            (import ? QStringLiteral("produits_a_importer_") : QStringLiteral("rapport_stock_")) +
            (nomSuc.isEmpty() ? QStringLiteral("succursale") : nomSuc) + QLatin1Char('_') +
            QDateTime::currentDateTime().toString(formatsDate::kFichierMinute);
        co_await ExportExcelEcran::exporter(this, lignes, nom,
                                            import ? QStringLiteral("Produits") : QStringLiteral("Stock"));
      }
    } else {
      message(QString::number(rows.size()) +
              QStringLiteral(" produits récupérés ✓\nGénération du PDF en cours..."));
      QElapsedTimer etape;
      etape.start();
      const QString fichier = co_await _generateProduitsPdf(rows, nomSuc, message);
      produitsScreenOutils::journal(QStringLiteral("🟦 PDF: génération terminée en ") +
                                    QString::number(etape.elapsed()) + QStringLiteral(" ms (récupération ") +
                                    QString::number(msRecup) + QStringLiteral(" ms · total ") +
                                    QString::number(total.elapsed()) + QStringLiteral(" ms)"));
      fermerProgression();
      if (self && isVisible()) co_await optionsPdfCatalogue::_showPdfOptionsDialog(this, fichier);
    }
  } catch (const std::exception& e) {
    fermerProgression();
    if (self) Avis::erreur(QStringLiteral("Export impossible : ") + texteErreur(e), 5000, window());
  }
  fermerProgression();
  if (!self) co_return;
  _occupe = false;
  rafraichir();
}
