#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;
class QJsonObject;

// Who works, read again from the preferences before every operation.
struct ContexteClients {
  QString idm;
  QString idSuc;
  QString role;
  bool enLigne = false;

  static ContexteClients lire();
  bool admin() const { return role == QLatin1String("Admin"); }
};

// The customer register: the `clients` rows of the firm, on the local database or through the
// firm's server on an online-only device. A customer is known everywhere by its name and firm, so
// the register keeps live names unique within the firm.
class ClientsService {
 public:
  static const QString kCheminListe;    // "/meruva/mob/api_get_clients.php"
  static const QString kCheminClients;  // "/meruva/mob/api_clients.php"
  static const QString kCheminEnvoi;    // "/meruva/mob/sync_clients.php"
  static constexpr int kDelaiMs = 12000;
  static constexpr int kDelaiEnvoiMs = 10000;

  struct Saisie {
    QString nom, tel, detail, adresse;
  };
  enum class Ajout { Ajoute, NomPris };
  struct Modification {
    bool trouve = true;
    bool appliquee = false;      // something was written (or the server accepted)
    QStringList refuses;         // labels of the typed values another customer already holds
    QStringList avertissements;  // the server's warnings
  };

  // "C" + local "yyyyMMddHHmmss" + the random tail of newIu: two customers made in one second on
  // one device, or on two devices, never share it.
  static QString nouvelIu();
  // Amount columns: absent 0, numbers as they are, text parsed, unreadable 0.
  static double montant(const QVariant& v);
  // 150 reads "150.0": the decimal form the server and the dialogs use.
  static QString decimal(double v);
  // The local list reads the columns its cards, search, debt actions and customer lists use:
  // half the row, which a firm's thousands of customers make worth it. An action on one customer
  // starts from its whole row (ligneComplete).
  static const QString kColonnesListe;
  // The customer's whole row as stored, read again by id; the row as given on an online-only device
  // (the server's rows are whole) or when it is gone.
  static Row ligneComplete(const Row& r);
  // Something is due or the order runs.
  static bool ouvert(const Row& r);
  // The key of a local open row's owed figures (CreditService::duClient), read with the list.
  static constexpr char kDu[] = "_du";
  // The rows whose name, telephone or detail holds `texte`, lower-cased, in their order.
  static Rows filtrer(const Rows& rows, const QString& texte);

  // Throws on a database or server failure. On the local database, `premiers` (when given) receives
  // on the UI thread the list's first `n` rows, read before the rest: a large firm sees its first
  // customers while the others are read.
  QCoro::Task<Rows> charger(std::function<void(Rows)> premiers = {}, int n = 0);
  QCoro::Task<Ajout> ajouter(Saisie s);
  QCoro::Task<Modification> modifier(QVariant id, Saisie s);
  QCoro::Task<> supprimer(QVariant id);
  // Replaces the earlier debt by `dette`; the row keeps what was paid.
  QCoro::Task<> ajuster(Row ligne, double dette);
  // Posts one row to the server at once; never throws, the synchronisation engine sends it later.
  static QCoro::Task<> envoyerLigne(QVariant id, QString iu);

 private:
  static void lancerEnvoi(QVariant id, QString iu);
  QCoro::Task<QJsonObject> post(QString chemin, ChampsFormulaire champs);
};
