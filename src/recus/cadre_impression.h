#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

#include "recus/etat_cadre_impression.h"

class QPushButton;

// The print screen of a sector ticket: its summary card, one A4 print once the screen is first
// drawn, reprints on the receipt roll or A4 through the receipt printer, and the ticket shared as
// text. A screen gives its title, rows, two pages, job prefix and share text.
class CadreImpression : public QWidget {
  Q_OBJECT
 public:
  const QString& format() const { return _format; }
  bool impressionEnCours() const { return _printing; }
  const EtatCadreImpression& etat() const { return _etat; }

  QCoro::Task<> _imprimer();
  void montrerChoixFormat();
  void partagerTicket();

 protected:
  CadreImpression(const QString& nomObjet, QString titre, QString prefixe, QWidget* parent);
  // Lays the screen out with the summary's rows and reads the firm's data; once, from the
  // screen's constructor. A row without a label is a rule; the total stands last, in bold.
  void construire(const QList<std::pair<QString, QString>>& rangees,
                  const std::optional<std::pair<QString, QString>>& total = std::nullopt);
  // What a screen's card, reprint button and format dialog say, set before construire.
  struct Libelles {
    QString carte = QStringLiteral("Récapitulatif");
    QString reimprimer = QStringLiteral("🖨  Réimprimer");
    QString thermique = QStringLiteral("Format Thermique (80mm)");
  };
  void setLibelles(Libelles l) { _libelles = std::move(l); }
  // The page handed to the printer with each document.
  virtual FormatPdf formatImpression(bool rouleau) const;

  virtual QByteArray pdfA4(const QDateTime& moment) const = 0;
  virtual QByteArray pdfThermique(const QDateTime& moment) const = 0;
  virtual QString textePartage(const QDateTime& moment) const = 0;

  void showEvent(QShowEvent* e) override;

 private:
  void chargerInfos();

  QString _titre, _prefixe;
  EtatCadreImpression _etat;
  bool _printing = false;
  bool _premierAffichage = true;
  QString _format = QStringLiteral("thermique");
  QPushButton* _reimprimer = nullptr;
  Libelles _libelles;
};
