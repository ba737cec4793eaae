#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QVariantMap>
#include <QWidget>

class QPushButton;

// The receipt of every money operation on a savings card (sale, deposit, withdrawal): the detail,
// one automatic A4 print when it opens, reprints as an A4 page or a 58 mm roll, the text shared.
class ImprimerCarteEpargne : public QWidget {
  Q_OBJECT
 public:
  explicit ImprimerCarteEpargne(QVariantMap donnees, QWidget* parent = nullptr);

  // What the receipt prints beside the operation.
  struct Entete {
    QString entreprise, adresse, telephone, mention, meruva, agent;
    QByteArray logo;
  };
  using Lignes = QList<QPair<QString, QString>>;
  // Reads the firm's settings and logo as the screen does when it opens.
  static Entete lireEntete(const QVariantMap& donnees);
  static Lignes _lignes(const QVariantMap& donnees, const QString& agent);
  static QByteArray _createPdfA4(const QVariantMap& donnees, const Entete& e, const QDateTime& edition);
  static QByteArray _createPdfThermique(const QVariantMap& donnees, const Entete& e);
  static QString textePartage(const QVariantMap& donnees, const Entete& e);

  bool impressionEnCours() const { return _impressionEnCours; }
  const QString& format() const { return _format; }
  const Entete& entete() const { return _entete; }
  const QVariantMap& donnees() const { return _donnees; }
  QByteArray document(const QString& format) const;
  QByteArray document() const { return document(_format); }

  QCoro::Task<> _imprimer();
  void montrerChoixFormat();
  void _partager();

 Q_SIGNALS:
  void impressionTerminee();

 private:
  void _autoPrint();
  void majBoutons();

  QVariantMap _donnees;
  Entete _entete;
  QString _format = QStringLiteral("thermique");
  bool _impressionEnCours = false;
  QPushButton* _reimprimer = nullptr;
};
