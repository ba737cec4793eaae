#pragma once
#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// One printer of the local network, reached over IPP without a driver.
struct ImprimanteReseau {
  QString hote;
  bool parIpp = false;
  bool port9100 = false;
  QString chemin;
  QString marqueModele;
  QString nom;
  QStringList formats;
  QStringList medias;
  bool couleur = false;

  QString uri() const;
  bool pdfDirect() const { return formats.contains(QStringLiteral("application/pdf")); }
  QString libelle() const;
  QStringList formatsBureau() const;
};

// A private network of this machine: every address sharing `base` (up to its last dot).
struct SousReseau {
  QString base;
  QString moi;
  bool operator==(const SousReseau&) const = default;
};

struct AttributIpp {
  quint8 tag = 0;
  QString nom;
  QString valeur;
};

struct ReponseIpp {
  QHash<QString, QStringList> attributs;
  int statut = 0;
};

// The small IPP/1.1 client: Get-Printer-Attributes and Print-Job.
class ImprimantesReseau {
 public:
  static QList<AttributIpp> operation(const QString& uri);
  static QByteArray requete(quint16 operationId, quint32 requeteId, const QList<AttributIpp>& attributs);
  // The answer body, or nothing for an HTTP status other than 200; transport failures throw.
  static QCoro::Task<std::optional<QByteArray>> _poster(
      QString hote, QString chemin, QByteArray corps,
      std::chrono::milliseconds delai = std::chrono::seconds(4));
  // Throws "Réponse IPP trop courte." under 8 bytes; never reads past the bytes.
  static ReponseIpp lireReponse(const QByteArray& octets);
  // Nothing on success, else the message for the user. Never throws.
  static QCoro::Task<std::optional<QString>> imprimerPdf(ImprimanteReseau imprimante, QByteArray pdf,
                                                         QString nomTache);
  // The first path that answers, or nothing. Never throws.
  static QCoro::Task<std::optional<ImprimanteReseau>> interroger(QString hote);
  // A typed printer address: four groups of one to three ASCII digits, each at most 255.
  static bool adresseIpv4(const QString& texte);

  // Tests reach a printer on a free loopback port in place of 631.
  static void definirPortIpp(int port);

  // The printers of the machine's first two private networks, in address order. Progress goes
  // from 0 to 0.85 while probing, then 1. Never throws.
  using Progression = std::function<void(double)>;
  static QCoro::Task<QList<ImprimanteReseau>> rechercher(Progression progression);
  static QList<SousReseau> sousReseaux();
  static bool _privee(const QString& adresse);
  // Whether a TCP connection opens within 700 ms.
  static QCoro::Task<bool> _ouvert(QString hote, int port);
  // a before b, by the four numbers of their dotted forms.
  static bool _ordreIp(const QString& a, const QString& b);
  // The candidates of those networks, in probing order.
  static QStringList candidats(const QList<SousReseau>& reseaux);

  // The machine's addresses (a throw is a failure to list them) and the probe: tests and trial runs
  // put their own. Empty functions bring the system's back.
  using ListeAdresses = std::function<QStringList()>;
  using Sonde = std::function<QCoro::Task<bool>(QString hote, int port)>;
  static void definirAdresses(ListeAdresses liste);
  static void definirSonde(Sonde sonde);
  static void definirPort9100(int port);
};
