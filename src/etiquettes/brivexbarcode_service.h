#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <memory>

#include "core/types.h"

class ConnexionSqlite;

// The label tool's product cards, in a database file of their own (never the firm's), its profile and
// device identity, and the backup of the cards on the account server.
class BrivexBareCodeService : public QObject {
  Q_OBJECT
 public:
  static BrivexBareCodeService& instance();
  ~BrivexBareCodeService() override;

  // brivexbarcode.db, opened on first use and kept. Throws ErreurMeruva when it cannot be opened.
  ConnexionSqlite& base();
  static void _creer(ConnexionSqlite& db);

  Rows produits(const QString& recherche = {});
  qint64 enregistrer(Row carte);
  void modifier(qint64 id, Row carte);
  void supprimer(qint64 id);
  // The first card, live or deleted, whose code reads `code` once trimmed; 0 when none.
  qint64 carteParCode(const QString& code);
  static const QString& _requeteParCode();

  static QString genererEan13();
  static QChar _cleEan13(const QString& chiffres);

  Row profil() const;
  void enregistrerProfil(const QString& entreprise, const QString& email, const QString& whatsapp,
                         const QString& devise);
  QString identifiantAppareil();
  QString identifiantCompte() const;

  // Cards acknowledged; throws ErreurMeruva with the server's message. Pushes run one at a time: a call
  // made while one runs waits for it first.
  QCoro::Task<int> pousser();
  // A background push; a write made while one runs asks for one more after it.
  void _pousserSansBloquer();
  bool pousseeEnCours() const { return _enCours || _arrierePlan; }
  // Cards received and applied; throws ErreurMeruva with the server's message.
  QCoro::Task<int> tirer();

  // Tests: forgets the open file and the cached device identifier (a new data folder follows).
  void fermer();

 Q_SIGNALS:
  void pousseeTerminee();

 private:
  BrivexBareCodeService() = default;
  QCoro::Task<int> pousserUneFois();
  QCoro::Task<> boucleArrierePlan();

  std::unique_ptr<ConnexionSqlite> _base;
  QString _appareil;
  bool _enCours = false;
  bool _arrierePlan = false;
  bool _encore = false;
};
