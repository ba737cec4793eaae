/*
 * Builds the tenants' situation report as an A4 table and offers to show, share or save it.
 * `lancer` starts the work as a background task; `rapport` gathers the rows through `lignes`, lays
 * them out with `document` and hands the result to `_showPdfOptions`. The rent rows come from the
 * hotel service during the run, while the tenants and their balances are the copies taken at
 * launch. The wait on the service can outlast the screen, so the screen travels as a `QPointer`
 * and is checked again before it is used.
 */
#include "secteurs/hotel/rapport_locataires.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_loyers_mois.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/recus_locataires.h"
#include "ui/clavier.h"
#include "ui/partage.h"
#include "ui/voile.h"

namespace rapportLocataires {
namespace {
const QString kTache = QStringLiteral("Rapport situation");
const QString kBase = QStringLiteral("situation_locataires");

}  // namespace
}  // namespace rapportLocataires

namespace rapportLocataires {

// Count and arrears are both taken from the one list of unpaid months, so the two columns cannot
// disagree. The nine cells follow the order of the headings in `document`; a change on one side
// must be made on the other.
QStringList ligne(int rang, const Row& loc, double solde, const Rows& loyers) {
  const Rows impayes = loyersMois::moisImpayesReels(loc, loyers);
  const QString bien = enTexte::champ(loc, "bien");
  return {QString::number(rang),
          enTexte::champ(loc, "nom"),
          bien.isEmpty() ? QStringLiteral("-") : bien,
          montants::formatFr(hotelCalculs::nombre(loc.value(QStringLiteral("loyer_mensuel")))),
          montants::formatFr(solde),
          QString::number(impayes.size()),
          montants::formatFr(loyersMois::arrieresCentimes(impayes) / 100.0),
          enTexte::champ(loc, "statut"),
          enTexte::champ(loc, "devise")};
}

// The parameters are taken by value because the coroutine suspends at each tenant and must still
// own its data when it resumes. An exception while reading one tenant ends the whole list and
// reaches `rapport`.
QCoro::Task<QList<QStringList>> lignes(Rows locataires, QHash<QString, double> soldes) {
  HotelService service;
  QList<QStringList> r;
  r.reserve(locataires.size());
  int rang = 0;
  for (const Row& l : locataires) {
    const QString iu = enTexte::champ(l, "iu");
    const Rows loyers = co_await service.getLoyers(iu);
    // The rank is raised before use, so the first row shows 1. A tenant absent from the balances
    // gets 0.0 rather than being dropped.
    r << ligne(++rang, l, soldes.value(iu, 0.0), loyers);
  }
  co_return r;
}

std::unique_ptr<DocumentPdf> document(const QString& entreprise, const QString& editeLe,
                                      const QList<QStringList>& lignes) {
  auto doc = std::make_unique<DocumentPdf>(FormatPdf::a4(20));
  StylePdf titre;
  titre.taille = 15;
  titre.gras = true;
  doc->ajouter<TextePdf>(QStringLiteral("Situation des locataires - ") + entreprise, titre);
  StylePdf date;
  date.taille = 10;
  doc->ajouter<TextePdf>(QStringLiteral("Édité le ") + editeLe, date);
  doc->ajouter<EspacePdf>(10);
  std::vector<ColonnePdf> colonnes;
  // Heading and weight pairs, in the same order as the cells of `ligne`.
  const QList<QPair<QString, double>> titres{
      {QStringLiteral("#"), 0.45},     {QStringLiteral("Locataire"), 1.6},
      {QStringLiteral("Bien"), 1.1},   {QStringLiteral("Loyer"), 1},
      {QStringLiteral("Garantie"), 1}, {QStringLiteral("Mois impayés"), 1.1},
      {QStringLiteral("Arriérés"), 1}, {QStringLiteral("Statut"), 0.7},
      {QStringLiteral("Dev."), 0.5}};
  for (const auto& [t, poids] : titres) {
    ColonnePdf c;
    c.titre = t;
    c.poids = poids;
    colonnes.push_back(c);
  }
  auto& table = doc->ajouter<TableauPdf>(std::move(colonnes));
  table.styleEntete = StylePdf{9, true};
  table.styleCorps = StylePdf{9};
  for (const QStringList& l : lignes) table.ajouterLigne(l);
  doc->setTitre(QStringLiteral("Situation des locataires"));
  return doc;
}

// The document is rendered once, before the dialog exists: show and share use the temporary file,
// save uses the same bytes. A failure to render or write is reported on the screen if it still
// exists, and gives an empty path.
QString _showPdfOptions(QWidget* ecranBrut, DocumentPdf& doc) {
  QPointer<QWidget> ecran(ecranBrut);
  QByteArray pdf;
  QString chemin;
  try {
    pdf = doc.produire();
    chemin = fichiersTemporaires::ecrire(kBase + QLatin1Char('_'), QStringLiteral(".pdf"), pdf);
  } catch (const std::exception& e) {
    if (ecran) elementsHotel::echecEnregistrement(ecran, texteErreur(e));
    return {};
  }
  // The file is already written here, so its path is returned even when there is no screen left to
  // carry the dialog.
  if (!ecran) return chemin;
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("dialogueRapport"));
  d->setWindowTitle(QStringLiteral("Rapport généré"));
  d->setMinimumWidth(340);
  auto* l = new QVBoxLayout(d);
  l->setSpacing(10);
  l->addWidget(elementsHotel::texte(QStringLiteral("Rapport généré"), "titreDialogue", d, "titre"));
  l->addWidget(elementsHotel::texte(QStringLiteral("Que voulez-vous faire ?"), "texteDialogue", d));
  QObject::connect(
      elementsHotel::boutonDialogue(d, l, QStringLiteral("Afficher"), "rapportAfficher", "primaire"),
      &QPushButton::clicked, d, [d, ecran, chemin] {
        d->accept();
        if (ecran) elementsHotel::afficherPdf(ecran, chemin);
      });
  QObject::connect(
      elementsHotel::boutonDialogue(d, l, QStringLiteral("Partager"), "rapportPartager", "secondaire"),
      &QPushButton::clicked, d, [d, ecran, chemin] {
        d->accept();
        partage::partagerOuSignaler(ecran, chemin, kBase, QString());
      });
  QObject::connect(
      elementsHotel::boutonDialogue(d, l, QStringLiteral("Sauvegarder"), "rapportSauvegarder", "secondaire"),
      &QPushButton::clicked, d, [d, ecran, pdf] {
        // The lambda holds its own copy of the bytes, as `_showPdfOptions` has long returned when
        // the button is clicked. Only a successful copy is shown, since an empty path means that
        // nothing was saved.
        d->accept();
        const QString copie = recusLocataires::sauvegarder(pdf, kBase);
        if (!copie.isEmpty() && ecran) elementsHotel::afficherPdf(ecran, copie);
      });
  clavier::retour(d);
  // `open` returns at once, so nothing here waits for the answer; the dialog deletes itself
  // whichever way it is finished.
  QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater);
  poserVoile(d);
  d->open();
  return chemin;
}

}  // namespace rapportLocataires

namespace rapportLocataires {
namespace {
QCoro::Task<> rapport(QPointer<QWidget> ecran, Rows locataires, QHash<QString, double> soldes) {
  const QString entreprise = PreferencesStore::instance().texte(QStringLiteral("entreprise"));
  const QString edite = horloge::maintenant().toString(formatsDate::kMomentStockeMinute);
  QList<QStringList> rangees;
  // The error text is kept until after the handler so that one check of the screen covers success
  // and failure alike.
  QString echec;
  try {
    rangees = co_await rapportLocataires::lignes(locataires, soldes);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!ecran) co_return;
  // A tenant whose months cannot be read would print wrong arrears: no report then.
  if (!echec.isEmpty()) {
    elementsHotel::echecEnregistrement(ecran, echec);
    co_return;
  }
  // The document may die at the end of this coroutine while the dialog is still open, because
  // `_showPdfOptions` keeps only the bytes and the path.
  std::unique_ptr<DocumentPdf> doc = rapportLocataires::document(entreprise, edite, rangees);
  rapportLocataires::_showPdfOptions(ecran, *doc);
}
}  // namespace
}  // namespace rapportLocataires

namespace rapportLocataires {

QCoro::Task<> _rapportSituation(QPointer<QWidget> ecran, Rows locataires, QHash<QString, double> soldes) {
  return rapportLocataires::rapport(ecran, std::move(locataires), std::move(soldes));
}

// The references are copied into the task's own parameters, so the caller may change or drop its
// lists as soon as this returns.
void lancer(QWidget* ecran, const Rows& locataires, const QHash<QString, double>& soldes) {
  lancerTache(_rapportSituation(ecran, locataires, soldes), kTache);
}

}  // namespace rapportLocataires
