#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QVariantMap>
#include <QWidget>

class QPushButton;

// The receipt of one exchange just recorded: a summary, one automatic A4 print when it opens,
// reprints as an A4 page or a roll ticket, and the receipt shared as text.
class ImpressionTransactionChange : public QWidget {
  Q_OBJECT
 public:
  explicit ImpressionTransactionChange(QVariantMap operation, QWidget* parent = nullptr);

  bool impressionEnCours() const { return _impressionEnCours; }
  QString format() const { return _format; }
  QCoro::Task<> imprimer();
  QByteArray document(const QDateTime& moment) const;
  QString textePartage(const QDateTime& moment) const;
  void ouvrirFormat();

  struct Entete {
    QString entreprise, adresse, telephone, mention, meruva, nom;
    QByteArray logo;
  };
  static QByteArray pdfA4(const QVariantMap& op, const Entete& e, const QDateTime& moment);
  static QByteArray pdfThermique(const QVariantMap& op, const Entete& e, const QDateTime& moment);

 private:
  void partager();
  void majBoutons();

  QVariantMap _operation;
  Entete _entete;
  QString _format = QStringLiteral("a4");
  bool _impressionEnCours = false;
  QPushButton* _reimprimer = nullptr;
  QPushButton* _imprimerBarre = nullptr;
};
