#pragma once
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "impression/service_impression.h"
#include "ui/partage.h"

// The print spool of the tests: each silent job is written to a folder (the PDF and a JSON note of
// its printer, job name, page size and page count), and the print dialog follows a script.
class SpoolImpression : public ServiceImpression {
 public:
  enum class Dialogue { imprime, annule, leve };
  struct AppelDialogue {
    QString nomTache;
    FormatPdf format;
    QByteArray pdf;  // what the builder gave
  };

  SpoolImpression();
  // Installs a fresh spool as the process' back end until the handle dies.
  static std::shared_ptr<SpoolImpression> installer();
  ~SpoolImpression() override;

  Dialogue dialogueRepond = Dialogue::imprime;
  QSet<QString> refusent;     // printers that refuse the job
  QSet<QString> echouent;     // printers whose job throws
  bool rasterEchoue = false;  // rasterising throws
  std::vector<AppelDialogue> dialogues;
  // Documents sent to the viewer (no printer for them); the viewer opens as in the application.
  std::vector<AppelDialogue> apercus;

  QString dossier() const { return _dossier.path(); }
  // The notes of the jobs in the order they came.
  std::vector<QJsonObject> travaux() const;
  // The PDF of job `n` (from 1); empty when there is none.
  QByteArray pdf(int n) const;

  QCoro::Task<bool> dialogue(ConstructeurPdf constructeur, QString nomTache, FormatPdf format) override;
  QCoro::Task<bool> imprimerSilencieux(QString imprimante, QByteArray pdf, QString nomTache,
                                       FormatPdf format) override;
  std::vector<QImage> rasteriser(const QByteArray& pdf, int dpi) override;
  QCoro::Task<bool> montrer(QByteArray pdf, QString nomTache) override;

 private:
  QTemporaryDir _dossier;
  int _numero = 0;
};

// Pages a PDF holds, as Qt Pdf reads it.
int nombrePagesPdf(const QByteArray& pdf);

// A receipt test's printing while it lives: documents written under `dossierDocuments`, a fresh spool as
// the print back end, `imprimante` as the receipt printer, and each share recorded in `partages`
// (taken as done). When it ends the share action, receipt width and printer, back end and documents
// folder are back to none.
class ImpressionRecuEssai {
 public:
  ImpressionRecuEssai(const QString& dossierDocuments, const QString& imprimante, QList<Partage>& partages);
  ~ImpressionRecuEssai();
  ImpressionRecuEssai(const ImpressionRecuEssai&) = delete;
  ImpressionRecuEssai& operator=(const ImpressionRecuEssai&) = delete;

  std::shared_ptr<SpoolImpression> spool;
};
