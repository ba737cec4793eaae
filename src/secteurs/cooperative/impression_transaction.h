#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QPushButton;

// A member operation's receipt: the firm's details read once, the documents built at each print.
struct RecuTransaction {
  QVariantMap transaction;
  QString entreprise, adresse, telephone, infos;  // A4, with their defaults
  QString caissier;
  QString enteteEntreprise, enteteAdresse, enteteTelephone, mention, creditsProduit;  // roll
  QByteArray logo;
  QDateTime moment;  // when the document is built

  static RecuTransaction depuisPreferences(QVariantMap transaction);
  // The `iu`, else the account number; empty when neither.
  QString numero() const;
  QString qrA4() const;
  QString qrThermique() const;
};

namespace recuTransaction {
QByteArray pdfA4(const RecuTransaction& r);
QByteArray pdfThermique(const RecuTransaction& r);
}  // namespace recuTransaction

// Prints itself once as an A4 page on opening and sends its operation; prints again in either format.
class ImpressionTransaction : public QWidget {
 public:
  explicit ImpressionTransaction(QVariantMap transaction, QWidget* parent = nullptr);
  const QString& format() const { return _format; }
  bool impressionEnCours() const { return _impressionEnCours; }
  void montrerChoixFormat();
  QCoro::Task<> _imprimer();

 private:
  QCoro::Task<> iitiii();
  void majBoutons();
  QVariantMap _transaction;
  RecuTransaction _recu;
  QString _format = QStringLiteral("thermique");
  bool _impressionEnCours = false;
  QPushButton* _flottant = nullptr;
  QPushButton* _imprimerBarre = nullptr;
};
