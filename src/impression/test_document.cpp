/*
 * Runs the test of a full-page printer in three steps that the caller chains: pick a paper format,
 * print the test page, ask the user how it came out. The text returned by the print step goes into
 * conclure() as `erreur`: when it is empty the user is questioned, otherwise it is shown as it is.
 * The answer's identifier then selects the advice in diagnostic(). The steps are coroutines that
 * share no state, so format, printer name and driver kind travel as arguments.
 */
#include "impression/test_document.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "impression/bandeau_imprimantes.h"
#include "impression/dialogue_imprimantes.h"
#include "impression/page_test_pdf.h"
#include "impression/service_impression.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace {
// Display time of the closing message, in milliseconds (9 s), used for a print error as well as
// for a verdict.
constexpr int kDureeTestMs = 9000;
}

// The result is never empty, so callers may use its first element. Its order is that of `tous`,
// not of `proposes`: a list naming A3 then A4 gives A4, A3. Unknown names are ignored, and if
// nothing matches the full list comes back.
std::vector<FormatPage> TestDocument::formatsProposes(const QStringList& proposes) {
  const std::vector<FormatPage> tous{{FormatPage::a4}, {FormatPage::a5}, {FormatPage::a3}};
  if (proposes.isEmpty()) return tous;
  std::vector<FormatPage> r;
  for (const auto& f : tous)
    if (proposes.contains(f.nom())) r.push_back(f);
  return r.empty() ? tous : r;
}

FormatPdf TestDocument::formatTache(const FormatPage& format) { return format.pdf(); }

// Gives nullopt when the dialog is closed without choosing a format.
QCoro::Task<std::optional<FormatPage>> TestDocument::choisirFormat(QWidget* contexte, QStringList proposes) {
  const auto formats = formatsProposes(proposes);
  auto* d = new QDialog(contexte);
  d->setObjectName(QStringLiteral("dialogueFormatTest"));
  d->setWindowTitle(QStringLiteral("Format de la page de test"));
  d->setMinimumWidth(360);
  auto* col = disposition::colonne(d, {24, 20, 24, 20}, 10);
  auto* titre = libelle::simple(QStringLiteral("Format de la page de test"), d, "titre");
  col->addWidget(titre);
  QPushButton* premier = nullptr;
  for (size_t i = 0; i < formats.size(); ++i) {
    const auto& f = formats[i];
    auto* b = new QPushButton(
        QStringLiteral("%1 — %2 × %3 mm").arg(f.nom()).arg(qRound(f.largeurMm())).arg(qRound(f.hauteurMm())),
        d);
    b->setObjectName(QStringLiteral("format") + f.nom());
    b->setProperty("role", "secondaire");
    b->setCursor(Qt::PointingHandCursor);
    // The result code is the index plus one because 0 is QDialog::Rejected, the code of a
    // dismissed dialog. With three formats the codes run from 1 to 3.
    QObject::connect(b, &QPushButton::clicked, d, [d, i] { d->done(int(i) + 1); });
    col->addWidget(b);
    if (!premier) premier = b;
  }
  clavier::premierFocus(d, premier);
  clavier::retour(d);
  const int r = co_await attendreDialogue(d);
  // Turns the code back into an index: 2 gives formats[1], while 0 or a code beyond the list
  // counts as no choice.
  if (r < 1 || r > int(formats.size())) co_return std::nullopt;
  co_return formats[size_t(r - 1)];
}

QCoro::Task<QString> TestDocument::windows(QString imprimante, FormatPage format, QString pilote) {
  // Building the page and waiting for the job sit in the same try, so a standard exception from
  // either becomes the returned text.
  try {
    const QByteArray pdf = PageTestPdf::construire(format, imprimante, pilote);
    const bool accepte = co_await ServiceImpression::instance().imprimerSilencieux(
        imprimante, pdf, QStringLiteral("BrivexPrinter - page de test ") + format.nom(), formatTache(format));
    if (accepte) co_return QString();
    co_return QStringLiteral("Windows n'a pas accepté le document pour ") + imprimante + QStringLiteral(".");
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
}

TestDocument::Diagnostic TestDocument::diagnostic(const QString& reponse, const FormatPage& format,
                                                  const QString& nom, bool piloteUniversel) {
  // The answers are tested in order: the "faux" case with the universal driver must come before
  // the general "faux", which would otherwise catch it. What matches neither "ok" nor "faux", such
  // as "rien", falls to the last advice.
  if (reponse == QStringLiteral("ok"))
    return {QStringLiteral("Parfait : ") + nom + QStringLiteral(" est prête pour les documents."), false};
  if (reponse == QStringLiteral("faux") && piloteUniversel)
    return {
        QStringLiteral("Le pilote universel de Windows ne convient pas à ce modèle (fréquent sur les jets "
                       "d'encre d'entrée de gamme). Installez le pilote du fabricant depuis son site "
                       "(support.hp.com, canon.fr, epson.fr…) : MERUVA la retrouvera ici."),
        true};
  if (reponse == QStringLiteral("faux"))
    return {QStringLiteral("Page décalée ou coupée : vérifiez le format du papier chargé (") + format.nom() +
                QStringLiteral(") et les réglages de marges de l'imprimante, puis relancez le test."),
            true};
  return {QStringLiteral("Vérifiez que l'imprimante est allumée, qu'elle a du papier et qu'aucun document "
                         "n'est bloqué dans sa file d'attente, puis relancez le test."),
          true};
}

QCoro::Task<> TestDocument::conclure(QWidget* contexte, QString erreur, FormatPage format, QString nom,
                                     bool piloteUniversel) {
  // The widget may be destroyed while the question is open, so it is held weakly and tested again
  // after the wait.
  QPointer<QWidget> ctx(contexte);
  if (!ctx) co_return;
  if (!erreur.isEmpty()) {
    direImprimantes(ctx, erreur, true, kDureeTestMs);
    co_return;
  }
  // These identifiers are the strings diagnostic() compares; changing one here without the other
  // sends the answer to the wrong advice.
  std::vector<ChoixQuestion> choix;
  choix.push_back({QStringLiteral("rien"), QStringLiteral("Non, rien"), "discret"});
  choix.push_back({QStringLiteral("faux"), QStringLiteral("Sortie, mais incorrecte"), "secondaire"});
  choix.push_back({QStringLiteral("ok"), QStringLiteral("Oui, parfaite"), "primaire"});
  const QString reponse = co_await poserQuestion(
      ctx, QStringLiteral("dialogueVerdictTest"), QStringLiteral("Page de test"),
      QStringLiteral("La page de test ") + format.nom() + QStringLiteral(" vient de partir vers « ") + nom +
          QStringLiteral(" ». Est-elle sortie, avec le cadre entier et le dégradé propre ?"),
      std::move(choix));
  // An empty answer means no verdict was given, so no advice is shown.
  if (!ctx || reponse.isEmpty()) co_return;
  const auto d = diagnostic(reponse, format, nom, piloteUniversel);
  direImprimantes(ctx, d.texte, d.erreur, kDureeTestMs);
}
