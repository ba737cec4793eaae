/*
 * Finds printers on the local network and speaks IPP to them over HTTP. rechercher turns the
 * machine's private addresses into candidates, probes ports 631 and 9100 in batches, then has
 * interroger question the hosts where 631 is open. interroger and imprimerPdf share one path:
 * operation and requete build the bytes, _poster sends them and lireReponse decodes the answer.
 * The ports, address list and probe are process-wide settings without locking, to be set before a
 * search starts.
 */
#include "impression/imprimantes_reseau.h"

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoronetworkreply.h>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {
// Where _poster and the default probe really connect; the printer URIs keep 631 in their text
// whatever is set here.
int portIpp = 631;
int port9100Essai = 9100;
// An empty function means that the system's own addresses are used. The local static is built on
// first use, so it does not depend on initialisation order between source files.
ImprimantesReseau::ListeAdresses& listeAdressesEssai() {
  static ImprimantesReseau::ListeAdresses l;
  return l;
}
ImprimantesReseau::Sonde& sondeEssai() {
  static ImprimantesReseau::Sonde s;
  return s;
}

// IPP numbers travel high byte first, whatever the machine's own order: 0x0102 becomes 01 then 02.
void ajouter16(QByteArray& b, quint16 v) {
  b.append(static_cast<char>(v >> 8));
  b.append(static_cast<char>(v & 0xFF));
}

void ajouter32(QByteArray& b, quint32 v) {
  ajouter16(b, static_cast<quint16>(v >> 16));
  ajouter16(b, static_cast<quint16>(v & 0xFFFF));
}

// Reads high byte first: 01 2C gives 300. The casts matter because char may be signed, and a byte
// of 0x80 or more would turn negative. The caller must have checked that i + 1 is within the
// array.
int lire16(const QByteArray& b, qsizetype i) {
  return (static_cast<uchar>(b[i]) << 8) | static_cast<uchar>(b[i + 1]);
}

QString premier(const ReponseIpp& r, const char* nom) {
  const auto v = r.attributs.value(QString::fromLatin1(nom));
  return v.isEmpty() ? QString() : v.front();
}
}  // namespace

void ImprimantesReseau::definirPortIpp(int port) { portIpp = port; }
void ImprimantesReseau::definirPort9100(int port) { port9100Essai = port; }
void ImprimantesReseau::definirAdresses(ListeAdresses liste) { listeAdressesEssai() = std::move(liste); }
void ImprimantesReseau::definirSonde(Sonde sonde) { sondeEssai() = std::move(sonde); }

QString ImprimanteReseau::uri() const {
  return QStringLiteral("ipp://") + hote + QStringLiteral(":631/") +
         (chemin.isEmpty() ? QStringLiteral("ipp/print") : chemin);
}

// Goes from the most telling text to the least. The port 9100 wording is for a printer known by
// that port alone.
QString ImprimanteReseau::libelle() const {
  if (!marqueModele.isEmpty()) return marqueModele;
  if (!nom.isEmpty()) return nom;
  if (port9100 && !parIpp) return QStringLiteral("Imprimante (port 9100)");
  return QStringLiteral("Imprimante réseau");
}

QStringList ImprimanteReseau::formatsBureau() const {
  QStringList r;
  // Looks for a fragment of the media keyword: "iso_a4_210x297mm" contains "a4_" and so offers A4.
  // One matching media is enough, so several A4 entries still give a single "A4".
  auto offre = [&](const char* morceau) {
    for (const auto& m : medias)
      if (m.contains(QLatin1String(morceau))) return true;
    return false;
  };
  if (offre("a3_")) r << QStringLiteral("A3");
  if (offre("a4_")) r << QStringLiteral("A4");
  if (offre("a5_")) r << QStringLiteral("A5");
  return r;
}

QList<AttributIpp> ImprimantesReseau::operation(const QString& uri) {
  // The order counts: IPP wants the charset first and the natural language second, ahead of the
  // target printer. Callers append their own attributes after these three.
  return {{0x47, QStringLiteral("attributes-charset"), QStringLiteral("utf-8")},
          {0x48, QStringLiteral("attributes-natural-language"), QStringLiteral("fr")},
          {0x45, QStringLiteral("printer-uri"), uri}};
}

// Lays out an IPP message: version 1.1, operation, request id, the tag opening the operation
// attributes, the attributes, then the end tag 0x03. A document, if there is one, is appended by
// the caller straight after that last byte.
QByteArray ImprimantesReseau::requete(quint16 operationId, quint32 requeteId,
                                      const QList<AttributIpp>& attributs) {
  QByteArray b("\x01\x01", 2);
  ajouter16(b, operationId);
  ajouter32(b, requeteId);
  b.append('\x01');
  for (const auto& a : attributs) {
    const QByteArray nom = a.nom.toUtf8();
    // Lengths are counted on the UTF-8 bytes, not on the characters: "é" counts for 2. An empty
    // name is written with length 0, which IPP reads as a further value of the attribute before
    // it.
    const QByteArray valeur = a.valeur.toUtf8();
    b.append(static_cast<char>(a.tag));
    ajouter16(b, static_cast<quint16>(nom.size()));
    b.append(nom);
    ajouter16(b, static_cast<quint16>(valeur.size()));
    b.append(valeur);
  }
  b.append('\x03');
  return b;
}

ReponseIpp ImprimantesReseau::lireReponse(const QByteArray& o) {
  // Eight bytes are the fixed header: version (2), status (2) and request id (4). Attributes start
  // at offset 8.
  if (o.size() < 8) throw std::runtime_error("Réponse IPP trop courte.");
  ReponseIpp r;
  r.statut = lire16(o, 2);
  QString precedent;
  qsizetype i = 8;
  const qsizetype n = o.size();
  while (i < n) {
    const int tag = static_cast<uchar>(o[i]);
    if (tag == 0x03) break;
    // Tags below 0x10 open a group and are a single byte with no name or value. Groups are not
    // kept apart: attributes of the same name end up in one list.
    if (tag < 0x10) {
      ++i;
      continue;
    }
    // Each length is checked before it is used. A truncated answer stops the loop and keeps the
    // attributes decoded so far instead of failing.
    if (i + 3 > n) break;
    const int longNom = lire16(o, i + 1);
    if (i + 3 + longNom + 2 > n) break;
    const QString nom = QString::fromUtf8(o.mid(i + 3, longNom));
    const qsizetype posValeur = i + 3 + longNom;
    const int longValeur = lire16(o, posValeur);
    if (posValeur + 2 + longValeur > n) break;
    const QByteArray valeur = o.mid(posValeur + 2, longValeur);
    // Moved forward before the value is decoded, so the `continue` for an unhandled tag below
    // cannot loop on the same bytes.
    i = posValeur + 2 + longValeur;
    // A nameless value belongs to the last named attribute. This is how a list of formats or media
    // builds up under one key.
    if (!nom.isEmpty()) precedent = nom;
    QString texte;
    // Integers and enums are four bytes, high byte first. Any other size leaves an empty text,
    // which is still added to the list.
    if (tag == 0x21 || tag == 0x23) {
      if (valeur.size() == 4) texte = QString::number(qFromBigEndian<qint32>(valeur.constData()));
    } else if (tag == 0x22) {
      texte = (!valeur.isEmpty() && valeur[0] != '\0') ? QStringLiteral("true") : QStringLiteral("false");
    } else if (tag >= 0x40) {
      // Tags from 0x40 up are character strings: keywords, names, URIs, MIME types.
      texte = QString::fromUtf8(valeur);
    } else {
      // Other types, such as ranges, resolutions and dates, are skipped because no text is made of
      // them.
      continue;
    }
    r.attributs[precedent].append(texte);
  }
  return r;
}

QCoro::Task<std::optional<QByteArray>> ImprimantesReseau::_poster(QString hote, QString chemin,
                                                                  QByteArray corps,
                                                                  std::chrono::milliseconds delai) {
  // Declared before the reply so that it is destroyed after it, including when an exception leaves
  // the coroutine.
  auto gestionnaire = std::make_unique<QNetworkAccessManager>();
  // Each pause (connecting, the head, between chunks of the body) is bounded by the same delay.
  gestionnaire->setTransferTimeout(static_cast<int>(delai.count()));
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(hote);
  url.setPort(portIpp);
  url.setPath(QStringLiteral("/") + chemin);
  QNetworkRequest req(url);
  req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/ipp"));
  req.setHeader(QNetworkRequest::ContentLengthHeader, corps.size());
  req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  std::unique_ptr<QNetworkReply> reponse(gestionnaire->post(req, corps));
  co_await reponse.get();
  const QVariant statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QByteArray octets = reponse->readAll();
  const auto erreur = reponse->error();
  const QString message = reponse->errorString();
  // Status, body and error were copied out above because the reply ends here.
  reponse.reset();
  gestionnaire->clearConnectionCache();
  // A valid status means that an HTTP server answered, so a 404 gives nothing rather than an
  // exception. A 200 whose body broke off midway falls through to the throws below.
  if (statut.isValid()) {
    if (statut.toInt() != 200) co_return std::nullopt;
    if (erreur == QNetworkReply::NoError) co_return octets;
  }
  // The transfer timeout aborts the request, which Qt reports as a cancelled operation, so it gets
  // its own message.
  if (erreur == QNetworkReply::OperationCanceledError)
    throw std::runtime_error("Délai dépassé : l'imprimante ne répond pas.");
  throw std::runtime_error(message.toStdString());
}

// Sends the PDF as one Print-Job request. The arguments are taken by value because the coroutine
// still needs them after it suspends. Failures on the way become the returned text, so only an
// empty result means that the printer accepted the job.
QCoro::Task<std::optional<QString>> ImprimantesReseau::imprimerPdf(ImprimanteReseau imprimante,
                                                                   QByteArray pdf, QString nomTache) {
  if (!imprimante.pdfDirect()) co_return QStringLiteral("Cette imprimante n'accepte pas le PDF en direct.");
  try {
    QList<AttributIpp> attributs = operation(imprimante.uri());
    attributs << AttributIpp{0x42, QStringLiteral("requesting-user-name"), QStringLiteral("MERUVA")}
              << AttributIpp{0x42, QStringLiteral("job-name"), nomTache}
              << AttributIpp{0x49, QStringLiteral("document-format"), QStringLiteral("application/pdf")};
    // 0x0002 is Print-Job, and the PDF bytes follow the end tag directly. The delay is raised from
    // the default 4 seconds to 60, as a printer may be slow to take in a document.
    const QByteArray corps = requete(0x0002, 2, attributs) + pdf;
    const auto reponse =
        co_await _poster(imprimante.hote, imprimante.chemin, corps, std::chrono::seconds(60));
    if (!reponse) co_return QStringLiteral("L'imprimante n'a pas répondu.");
    const ReponseIpp r = lireReponse(*reponse);
    // IPP keeps 0x0000 to 0x00FF for success, so 0x0001 passes, while 0x0400 is reported as
    // "0x400".
    if (r.statut > 0x00FF)
      co_return QStringLiteral("L'imprimante a refusé le document (code IPP 0x%1).").arg(r.statut, 0, 16);
    co_return std::nullopt;
  } catch (const std::exception& e) {
    co_return QString::fromUtf8(e.what());
  }
}

bool ImprimantesReseau::adresseIpv4(const QString& texte) {
  // Four groups of one to three ASCII digits, each a byte: an address such as 192.168.1.300 names no
  // machine, and asked as a host name it would go to the name server and come back as a printer.
  static const QRegularExpression motif(
      QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
  const QRegularExpressionMatch m = motif.match(texte);
  if (!m.hasMatch()) return false;
  // Three digits at most, so toInt cannot overflow; 256 to 999 are refused here.
  for (int groupe = 1; groupe <= 4; ++groupe)
    if (m.capturedView(groupe).toInt() > 255) return false;
  return true;
}

QCoro::Task<std::optional<ImprimanteReseau>> ImprimantesReseau::interroger(QString hote) {
  // The answer is returned once, after the loop, and the paths are a named list: a `co_return` of a
  // local from inside this loop's `try` was once seen moving uninitialised memory under UBSan ("load
  // of value 160, which is not a valid value for type 'bool'"), a shape GCC 12 builds badly.
  const QStringList chemins{QStringLiteral("ipp/print"), QStringLiteral("ipp"), QString()};
  std::optional<ImprimanteReseau> trouvee;
  // Printers differ in the path they serve, so these are tried in order and the first accepted
  // answer wins. An HTTP refusal, an IPP error, a timeout or an answer that is too short just
  // moves on to the next path.
  for (const QString& chemin : chemins) {
    try {
      QList<AttributIpp> attributs =
          operation(QStringLiteral("ipp://") + hote + QStringLiteral(":631/") + chemin);
      attributs << AttributIpp{0x44, QStringLiteral("requested-attributes"),
                               QStringLiteral("printer-make-and-model")};
      // The empty names make these further values of "requested-attributes", so they must come
      // directly after it.
      for (const char* autre : {"printer-name", "printer-info", "document-format-supported",
                                "media-supported", "color-supported"})
        attributs << AttributIpp{0x44, QString(), QString::fromLatin1(autre)};
      // 0x000B is Get-Printer-Attributes.
      const auto reponse = co_await _poster(hote, chemin, requete(0x000B, 1, attributs));
      if (!reponse) continue;
      const ReponseIpp r = lireReponse(*reponse);
      if (r.statut >= 0x0100) continue;
      ImprimanteReseau i;
      i.hote = hote;
      i.parIpp = true;
      i.chemin = chemin;
      i.marqueModele = premier(r, "printer-make-and-model");
      const QString info = premier(r, "printer-info");
      // The descriptive text is preferred to the queue name, which serves only when the former is
      // empty.
      i.nom = info.isEmpty() ? premier(r, "printer-name") : info;
      i.formats = r.attributs.value(QStringLiteral("document-format-supported"));
      i.medias = r.attributs.value(QStringLiteral("media-supported"));
      i.couleur = premier(r, "color-supported") == QStringLiteral("true");
      trouvee = std::move(i);
      break;
    } catch (const std::exception&) {
      continue;
    }
  }
  co_return trouvee;
}

// --- Search of the local network

namespace {
// Pads to four numbers and counts an unreadable group as 0, so _ordreIp can index 0 to 3 whatever
// the text.
QList<int> quatreParts(const QString& adresse) {
  QList<int> r;
  for (const auto& p : adresse.split(QLatin1Char('.'))) {
    bool ok = false;
    const int v = p.toInt(&ok);
    r << (ok ? v : 0);
  }
  while (r.size() < 4) r << 0;
  return r;
}

QStringList adressesSysteme() {
  QStringList r;
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.isLoopback() || a.isLinkLocal() || a.protocol() != QAbstractSocket::IPv4Protocol) continue;
    r << a.toString();
  }
  return r;
}
}  // namespace

bool ImprimantesReseau::_privee(const QString& adresse) {
  const QStringList parts = adresse.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  int n[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    n[i] = parts[i].toInt(&ok);
    if (!ok) return false;
  }
  return n[0] == 10 || (n[0] == 192 && n[1] == 168) || (n[0] == 172 && n[1] >= 16 && n[1] <= 31);
}

bool ImprimantesReseau::_ordreIp(const QString& a, const QString& b) {
  const auto x = quatreParts(a);
  const auto y = quatreParts(b);
  for (int i = 0; i < 4; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return false;
}

QList<SousReseau> ImprimantesReseau::sousReseaux() {
  QList<SousReseau> r;
  // Trial runs and screenshots name a loopback address standing for this machine on a network.
  const QString essai = qEnvironmentVariable("MERUVA_RESEAU_IMPRIMANTES").trimmed();
  if (essai.startsWith(QStringLiteral("127.")) && essai.count(QLatin1Char('.')) == 3)
    return {{essai.left(essai.lastIndexOf(QLatin1Char('.'))), essai}};
  QStringList adresses;
  try {
    adresses = listeAdressesEssai() ? listeAdressesEssai()() : adressesSysteme();
  } catch (...) {
    // With no address list there is no network, so the search ends empty instead of failing.
    return r;
  }
  for (const QString& a : adresses) {
    if (!_privee(a)) continue;
    const QString base = a.left(a.lastIndexOf(QLatin1Char('.')));
    if (std::any_of(r.begin(), r.end(), [&](const SousReseau& s) { return s.base == base; })) continue;
    r.append({base, a});
  }
  return r;
}

QStringList ImprimantesReseau::candidats(const QList<SousReseau>& reseaux) {
  QStringList r;
  for (const auto& s : reseaux.mid(0, 2))
    for (int i = 1; i <= 254; ++i) {
      const QString a = s.base + QLatin1Char('.') + QString::number(i);
      if (a != s.moi) r << a;
    }
  return r;
}

QCoro::Task<bool> ImprimantesReseau::_ouvert(QString hote, int port) {
  QTcpSocket socket;
  socket.connectToHost(hote, quint16(port));
  const bool ok = co_await qCoro(socket).waitForConnected(std::chrono::milliseconds(700));
  // Closes at once without a graceful shutdown; no data was written to the printer.
  socket.abort();
  co_return ok;
}

QCoro::Task<QList<ImprimanteReseau>> ImprimantesReseau::rechercher(Progression progression) {
  const QStringList liste = candidats(sousReseaux());
  // Copied for the whole search, so a probe replaced meanwhile has no effect on it. Probes are
  // asked for the real port numbers, and the default one maps them to the ports set for trials.
  const Sonde sonde = sondeEssai() ? sondeEssai() : Sonde([](QString h, int p) {
    return _ouvert(h, p == 631 ? portIpp : p == 9100 ? port9100Essai : p);
  });
  QSet<QString> ouverts631, ouverts9100;
  // Bounds the sockets open together: 64 hosts on two ports make at most 128 connections.
  constexpr int kLot = 64;
  for (qsizetype debut = 0; debut < liste.size(); debut += kLot) {
    const QStringList lot = liste.mid(debut, kLot);
    std::vector<QCoro::Task<bool>> sondes;
    sondes.reserve(size_t(lot.size()) * 2);
    // Every probe of the batch is under way before the first is awaited.
    for (const QString& h : lot) {
      sondes.push_back(sonde(h, 631));
      sondes.push_back(sonde(h, 9100));
    }
    for (qsizetype i = 0; i < lot.size(); ++i) {
      bool ipp = false, brut = false;
      try {
        // Host i has its 631 probe at 2i and its 9100 probe at 2i + 1, which must follow the push
        // order above. Separate try blocks keep a failure on one port from hiding the other.
        ipp = co_await std::move(sondes[size_t(i * 2)]);
      } catch (...) {
        // A probe that fails is a closed port.
      }
      try {
        brut = co_await std::move(sondes[size_t(i * 2 + 1)]);
      } catch (...) {
        // A probe that fails is a closed port.
      }
      if (ipp) ouverts631.insert(lot[i]);
      if (brut) ouverts9100.insert(lot[i]);
    }
    // With 253 candidates the first batch reports 64 / 253 * 0.85, about 0.22. An empty list never
    // enters the loop, so there is no division by zero.
    if (progression) progression(double(debut + lot.size()) / double(liste.size()) * 0.85);
  }
  // A host open on both ports appears once in the union. Sets have no order, hence the sort.
  QStringList hotes = (ouverts631 | ouverts9100).values();
  std::sort(hotes.begin(), hotes.end(), &ImprimantesReseau::_ordreIp);
  QList<ImprimanteReseau> r;
  for (const QString& h : hotes) {
    const bool ipp = ouverts631.contains(h), brut = ouverts9100.contains(h);
    std::optional<ImprimanteReseau> trouvee;
    if (ipp) trouvee = co_await interroger(h);
    if (trouvee) {
      trouvee->port9100 = brut;
    } else {
      // The host was not asked or gave no usable IPP answer, so only its open ports are recorded.
      trouvee = ImprimanteReseau{};
      trouvee->hote = h;
      trouvee->parIpp = ipp;
      trouvee->port9100 = brut;
    }
    // A host with just 631 open and neither model nor name is dropped, since nothing shows that it
    // is a printer. An open port 9100 is enough to keep one.
    if (!trouvee->marqueModele.isEmpty() || !trouvee->nom.isEmpty() || trouvee->port9100) r << *trouvee;
  }
  if (progression) progression(1);
  co_return r;
}
