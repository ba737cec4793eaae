#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

struct FormatPdf;

// The printed record of one consultation, read from the preferences and the database at each
// printing.
struct FicheConsultation {
  QString entreprise, succursale, info, adresse, telephone, agent, date, numero, medecin;
  bool pied = false;                          // the application's footer
  QList<std::pair<QString, QString>> lignes;  // the table's 22 labels and values
};

namespace ficheConsultation {
// Cost, paid and rest with their currency, in francs at the usable rate when the firm converts
// its dollar amounts.
struct Montants {
  double cout = 0, paye = 0, reste = 0;
  QString devise;
};
Montants montants(double cout, double paye, const QString& devise, const QString& convertir,
                  const QVariant& taux);

// The sheet of the consultation named by the preference `facture`; none when the consultation or
// its patient is not found.
std::optional<FicheConsultation> lire(const QDateTime& moment);
QByteArray pdf(const FicheConsultation& f, const FormatPdf& format);
// The page builder handed to printing; throws RefusHopital "Consultation introuvable." when there is
// nothing to print.
QCoro::Task<QByteArray> construire(FormatPdf format);
}  // namespace ficheConsultation
