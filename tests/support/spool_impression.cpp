/*
 * Keeps what the code under test prints where a test can read it: a silent job becomes a numbered
 * PDF and a JSON note in the spool's folder, while dialog and viewer calls are kept in memory. The
 * public fields, set before the call, decide whether it succeeds, refuses or throws. travaux() and
 * pdf() find the files again by number. ImpressionRecuEssai puts a spool in place with the other
 * process-wide settings of a receipt test, and clears them at its end.
 */
#include "support/spool_impression.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

#include "core/chemins.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "support/fichiers.h"
#include "support/page_pdf.h"

int nombrePagesPdf(const QByteArray& pdf) {
  const PdfLu lu(pdf);
  // A PDF that does not open counts 0 pages, so its job is still written, with "pages" at 0.
  return lu.ouvert() ? lu.pages() : 0;
}

SpoolImpression::SpoolImpression() = default;
SpoolImpression::~SpoolImpression() = default;

std::shared_ptr<SpoolImpression> SpoolImpression::installer() {
  auto s = std::make_shared<SpoolImpression>();
  ServiceImpression::definir(s);
  return s;
}

QCoro::Task<bool> SpoolImpression::dialogue(ConstructeurPdf constructeur, QString nomTache,
                                            FormatPdf format) {
  const QByteArray pdf = co_await constructeur(format);
  // Recorded before the scripted answer is applied: a cancelled or throwing dialog leaves its
  // entry too.
  dialogues.push_back({nomTache, format, pdf});
  if (dialogueRepond == Dialogue::leve) throw std::runtime_error("Le dialogue d'impression a échoué.");
  co_return dialogueRepond == Dialogue::imprime;
}

QCoro::Task<bool> SpoolImpression::imprimerSilencieux(QString imprimante, QByteArray pdf, QString nomTache,
                                                      FormatPdf format) {
  // Both checks come before a number is taken: if the first job is refused, the next accepted one
  // is still job 1.
  if (echouent.contains(imprimante)) throw std::runtime_error("Pilote d'imprimante en panne.");
  if (refusent.contains(imprimante)) co_return false;
  const QString base = QDir(dossier()).filePath(QString::number(++_numero));
  QFile pdfFichier(base + QStringLiteral(".pdf"));
  if (!pdfFichier.open(QIODevice::WriteOnly)) co_return false;
  pdfFichier.write(pdf);
  QJsonObject note{
      {QStringLiteral("imprimante"), imprimante},     {QStringLiteral("tache"), nomTache},
      {QStringLiteral("largeur"), format.largeur},    {QStringLiteral("hauteur"), format.hauteur},
      {QStringLiteral("marges"), format.margeGauche}, {QStringLiteral("pages"), nombrePagesPdf(pdf)}};
  QFile noteFichier(base + QStringLiteral(".json"));
  if (!noteFichier.open(QIODevice::WriteOnly)) co_return false;
  noteFichier.write(QJsonDocument(note).toJson());
  co_return true;
}

std::vector<QImage> SpoolImpression::rasteriser(const QByteArray& pdf, int dpi) {
  if (rasterEchoue) throw std::runtime_error("Rastérisation impossible.");
  return ServiceImpression::rasteriser(pdf, dpi);
}

QCoro::Task<bool> SpoolImpression::montrer(QByteArray pdf, QString nomTache) {
  apercus.push_back({nomTache, FormatPdf{}, pdf});
  co_return co_await ServiceImpression::montrer(pdf, nomTache);
}

std::vector<QJsonObject> SpoolImpression::travaux() const {
  std::vector<QJsonObject> r;
  for (int i = 1; i <= _numero; ++i) {
    QFile f(QDir(dossier()).filePath(QStringLiteral("%1.json").arg(i)));
    // A number without a readable note is skipped, so positions match job numbers (entry 0 for job
    // 1) only while no note is missing.
    if (f.open(QIODevice::ReadOnly)) r.push_back(QJsonDocument::fromJson(f.readAll()).object());
  }
  return r;
}

QByteArray SpoolImpression::pdf(int n) const {
  return octetsFichier(QDir(dossier()).filePath(QString::number(n) + QStringLiteral(".pdf")));
}

ImpressionRecuEssai::ImpressionRecuEssai(const QString& dossierDocuments, const QString& imprimante,
                                         QList<Partage>& partages) {
  chemins::setDossierDocuments(dossierDocuments);
  spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirRecu(imprimante);
  // The list is held by reference: it must outlive this object, whose destructor removes the
  // action.
  partage::setAction([&partages](const Partage& p) {
    partages << p;
    return true;
  });
}

ImpressionRecuEssai::~ImpressionRecuEssai() {
  partage::setAction({});
  // The constructor sets no width; this clears one chosen during the test.
  LargeurTicket::choisir(std::nullopt);
  ImprimantesChoisies::choisirRecu({});
  ServiceImpression::definir(nullptr);
  chemins::setDossierDocuments({});
}
