/*
 * Checks the IPP client at two levels: the bytes it builds and parses, then whole exchanges with a
 * small HTTP server on loopback that plays the printer. Helpers here assemble expected requests
 * and canned replies by hand, so the client's encoder is never used to check itself. The server's
 * constructor points the static IPP port of ImprimantesReseau at itself and its destructor sets
 * 631 again, so one server should be alive at a time. A test first stores a reply per path, runs
 * the coroutine through attendre(), then inspects the recorded requests in their order of arrival.
 */
#include <gtest/gtest.h>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include "impression/impression_routee.h"
#include "impression/imprimantes_choisies.h"
#include "impression/imprimantes_reseau.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"

namespace {
QByteArray hx(const char* h) { return QByteArray::fromHex(h); }

// High byte first, the order IPP uses for lengths and codes: 0x040A becomes 04 0A. Bits above the
// low sixteen are lost.
QByteArray be16(int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); }

// One IPP attribute: tag, name length, name, value length, value. An empty name is how IPP adds a
// further value to the attribute before it, so (0x44, "", "suite") gives 44 00 00 00 05 and then
// the five letters.
QByteArray attribut(int tag, const QByteArray& nom, const QByteArray& valeur) {
  return QByteArray(1, char(tag)) + be16(int(nom.size())) + nom + be16(int(valeur.size())) + valeur;
}

// Version 1.1, status, request id 1, the printer group tag 04, the attributes and the end tag 03.
// With no attributes this is ten bytes. Attributes that start with a group tag of their own simply
// leave the first group empty.
QByteArray reponse(int statut, const QByteArray& attributs = {}) {
  return hx("0101") + be16(statut) + hx("00000001") + hx("04") + attributs + hx("03");
}

// A loopback printer that answers canned bytes per path and keeps what it was sent.
class ImprimanteBouchon : public QObject {
 public:
  struct Reponse {
    int http = 200;
    QByteArray corps;
  };
  // Kept for each complete request, including those answered with 404, so tests can count the
  // paths that were tried.
  struct Requete {
    QString chemin;
    QByteArray corps;
  };
  ImprimanteBouchon() {
    // Port 0 lets the system pick a free one. Listening has to come before serverPort() is read at
    // the end of the constructor.
    _serveur.listen(QHostAddress::LocalHost, 0);
    connect(&_serveur, &QTcpServer::newConnection, this, [this] {
      while (auto* s = _serveur.nextPendingConnection()) {
        // One buffer per connection, held by the readyRead handler and so alive as long as the
        // socket's connection to it. A request may arrive in several pieces; each call appends and
        // returns until the whole is there.
        auto tampon = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::readyRead, s, [this, s, tampon] {
          *tampon += s->readAll();
          const auto fin = tampon->indexOf("\r\n\r\n");
          if (fin < 0) return;
          const QByteArray tete = tampon->left(fin);
          qsizetype longueur = 0;
          // Splitting on the line feed leaves a carriage return at the end of each line, which
          // trimmed() removes. 15 is the length of "content-length:". Without that header the body
          // counts as empty.
          for (const auto& l : tete.split('\n'))
            if (l.toLower().startsWith("content-length:")) longueur = l.mid(15).trimmed().toLongLong();
          // The 4 is the blank line's own CR LF CR LF, which sits between the headers and the
          // body.
          if (tampon->size() < fin + 4 + longueur) return;
          // Second word of the request line: "POST /ipp HTTP/1.1" gives "/ipp".
          const QString chemin = QString::fromLatin1(tete.split(' ').value(1));
          requetes.push_back({chemin, tampon->mid(fin + 4, longueur)});
          // A path with no canned reply gets a 404 and an empty body.
          const Reponse r = reponses.value(chemin, Reponse{404, {}});
          s->write("HTTP/1.1 " + QByteArray::number(r.http) + " X\r\nContent-Type: application/ipp\r\n" +
                   "Connection: close\r\nContent-Length: " + QByteArray::number(r.corps.size()) + "\r\n\r\n" +
                   r.corps);
          // Qt sends the bytes still waiting before it closes, so the reply goes out whole. The
          // disconnected signal then deletes the socket.
          s->disconnectFromHost();
          tampon->clear();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
    ImprimantesReseau::definirPortIpp(_serveur.serverPort());
  }
  ~ImprimanteBouchon() override { ImprimantesReseau::definirPortIpp(631); }

  // Keys carry the leading slash of the HTTP request ("/ipp/print"), while
  // ImprimanteReseau::chemin is written without it ("ipp/print").
  QHash<QString, Reponse> reponses;
  std::vector<Requete> requetes;

 private:
  QTcpServer _serveur;
};

// A printer at the address the loopback server listens on. The "application/pdf" format is needed:
// imprimerPdf() turns away a printer that does not list it.
ImprimanteReseau pdfDirect(const QString& chemin) {
  ImprimanteReseau r;
  r.hote = "127.0.0.1";
  r.parIpp = true;
  r.chemin = chemin;
  r.formats = {"application/pdf"};
  return r;
}

TEST(ImprimantesReseau, RequeteOctetParOctet) {
  // operation() supplies the charset, language and printer-uri attributes that open the request;
  // the comparison below fixes their order as well as their bytes.
  QList<AttributIpp> a = ImprimantesReseau::operation("ipp://h:631/ipp");
  a << AttributIpp{0x44, "requested-attributes", "printer-name"} << AttributIpp{0x44, "", "media-supported"};
  const QByteArray attendu =
      hx("0101000b00000001") + hx("01") + attribut(0x47, "attributes-charset", "utf-8") +
      attribut(0x48, "attributes-natural-language", "fr") + attribut(0x45, "printer-uri", "ipp://h:631/ipp") +
      attribut(0x44, "requested-attributes", "printer-name") + attribut(0x44, "", "media-supported") +
      hx("03");
  EXPECT_EQ(ImprimantesReseau::requete(0x000B, 1, a), attendu);
  // Values go as UTF-8 bytes, their length counted in bytes.
  EXPECT_EQ(ImprimantesReseau::requete(0x0002, 2, {{0x42, "job-name", "Reçu"}}),
            hx("0101000200000002") + hx("01") + attribut(0x42, "job-name", "Re\xC3\xA7u") + hx("03"));
}

TEST(ImprimantesReseau, LectureDesReponses) {
  // Seven bytes, one short of the fixed header: two for the version, two for the status, four for
  // the request id.
  EXPECT_THROW(ImprimantesReseau::lireReponse(hx("01010000000000")), std::runtime_error);
  // One value per decoding rule. An integer is four signed bytes, so fffffffe reads as -2, and a
  // two-byte one gives an empty string. A boolean with no byte reads as false. A nameless value
  // joins the last name seen.
  const QByteArray attrs =
      hx("02") + attribut(0x41, "printer-info", "Bureau") + attribut(0x41, "", "second") +
      attribut(0x21, "queued-job-count", hx("fffffffe")) + attribut(0x21, "court", hx("0001")) +
      attribut(0x22, "color-supported", hx("01")) + attribut(0x22, "vide", "") +
      attribut(0x13, "printer-state-message", "") +  // out of band: skipped, name kept
      attribut(0x44, "", "suite") + hx("05") + attribut(0x44, "media-supported", "iso_a4_210x297mm") +
      attribut(0x30, "brut", "xx") + attribut(0x44, "x", "\xff\xfe");
  const ReponseIpp r = ImprimantesReseau::lireReponse(reponse(0x0001, attrs));
  EXPECT_EQ(r.statut, 1);
  EXPECT_EQ(r.attributs["printer-info"], (QStringList{"Bureau", "second"}));
  EXPECT_EQ(r.attributs["queued-job-count"], QStringList{"-2"});
  EXPECT_EQ(r.attributs["court"], QStringList{""});
  EXPECT_EQ(r.attributs["color-supported"], QStringList{"true"});
  EXPECT_EQ(r.attributs["vide"], QStringList{"false"});
  // One entry, not two: the skipped value adds no empty string, yet the nameless value after it
  // still lands under its name.
  EXPECT_EQ(r.attributs["printer-state-message"], QStringList{"suite"});
  EXPECT_EQ(r.attributs["media-supported"], QStringList{"iso_a4_210x297mm"});
  // Tag 0x30 is not turned into text, so not even the name appears in the map.
  EXPECT_FALSE(r.attributs.contains("brut"));
  // Neither byte is valid UTF-8; each becomes one replacement character.
  EXPECT_EQ(r.attributs["x"], QStringList{QString(2, QChar(0xFFFD))});

  // Lengths that run past the end: the walk stops, what came before stays.
  const QByteArray bon = attribut(0x41, "printer-name", "P1");
  // Five places to cut: after the tag, inside the name length, inside a name announced as 5 bytes
  // with 1 present, inside the value length, and inside a value announced as 9 bytes with 3
  // present.
  for (const QByteArray& coupe : {QByteArray(hx("41")), hx("4100"), hx("41000570"),
                                  hx("410001") + "n" + hx("00"), hx("410001") + "n" + hx("0009") + "abc"}) {
    const ReponseIpp t = ImprimantesReseau::lireReponse(hx("0101000000000001") + hx("04") + bon + coupe);
    // The cut attribute must leave no entry behind, not even a name without values.
    EXPECT_EQ(t.attributs.size(), 1) << coupe.toHex().toStdString();
    EXPECT_EQ(t.attributs["printer-name"], QStringList{"P1"});
  }
}

TEST(ImprimantesReseau, ValeursDerivees) {
  // With no path set, uri() falls back to ipp/print. Fields are then filled one at a time, so each
  // label has to win over what was set before it: the model over the name, the name over the
  // generic labels.
  ImprimanteReseau r;
  r.hote = "10.0.0.5";
  EXPECT_EQ(r.uri(), "ipp://10.0.0.5:631/ipp/print");
  r.chemin = "ipp";
  EXPECT_EQ(r.uri(), "ipp://10.0.0.5:631/ipp");
  EXPECT_EQ(r.libelle(), "Imprimante réseau");
  r.port9100 = true;
  EXPECT_EQ(r.libelle(), "Imprimante (port 9100)");
  // The port 9100 label is for a printer known by that port alone; once IPP answers too, the
  // general label returns.
  r.parIpp = true;
  EXPECT_EQ(r.libelle(), "Imprimante réseau");
  r.nom = "Accueil";
  EXPECT_EQ(r.libelle(), "Accueil");
  r.marqueModele = "Laser 2000";
  EXPECT_EQ(r.libelle(), "Laser 2000");
  r.medias = {"iso_a5_148x210mm", "iso_a4_210x297mm"};
  // A4 comes first although the printer lists A5 first.
  EXPECT_EQ(r.formatsBureau(), (QStringList{"A4", "A5"}));
  r.medias = {"na_letter_8.5x11in", "na_legal_8.5x14in"};
  EXPECT_TRUE(r.formatsBureau().isEmpty());
  EXPECT_FALSE(r.pdfDirect());
  // The type is compared whole: "application/pdf; x" does not count as PDF.
  r.formats = {"application/pdf; x", "image/urf"};
  EXPECT_FALSE(r.pdfDirect());
}

class ImprimantesReseauTest : public TestDonnees {};

TEST_F(ImprimantesReseauTest, ImpressionDUnPdf) {
  struct Cas {
    const char* titre;
    ImprimanteBouchon::Reponse reponse;
    std::optional<QString> attendu;
  };
  // The refusal message shows the code in lower-case hexadecimal without padding, 0x040A as 0x40a.
  // 0x0001 is still an acceptance, and an HTTP error is reported as no answer at all.
  const std::vector<Cas> cas{
      {"accepté", {200, reponse(0x0000)}, std::nullopt},
      {"accepté, attributs ignorés", {200, reponse(0x0001)}, std::nullopt},
      {"refusé",
       {200, reponse(0x040A)},
       QStringLiteral("L'imprimante a refusé le document (code IPP 0x40a).")},
      {"refusé 0x0400",
       {200, reponse(0x0400)},
       QStringLiteral("L'imprimante a refusé le document (code IPP 0x400).")},
      {"réponse de 7 octets", {200, hx("01010000000000")}, QStringLiteral("Réponse IPP trop courte.")},
      {"HTTP 404", {404, {}}, QStringLiteral("L'imprimante n'a pas répondu.")},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    ImprimanteBouchon bouchon;
    bouchon.reponses["/ipp/print"] = c.reponse;
    EXPECT_EQ(attendre(ImprimantesReseau::imprimerPdf(pdfDirect("ipp/print"), "%PDF-1.4 x", "Reçu 12")),
              c.attendu);
    // Stops the test before requetes[0] is read from an empty vector. One request also means that
    // a refusal is not tried again.
    ASSERT_EQ(bouchon.requetes.size(), 1u);
    // The document follows the end tag directly, with no length of its own.
    EXPECT_TRUE(bouchon.requetes[0].corps.endsWith("\x03%PDF-1.4 x"));
    EXPECT_TRUE(bouchon.requetes[0].corps.contains(attribut(0x42, "job-name", "Re\xC3\xA7u 12")));
    EXPECT_TRUE(bouchon.requetes[0].corps.contains(attribut(0x42, "requesting-user-name", "MERUVA")));
    EXPECT_TRUE(bouchon.requetes[0].corps.contains(attribut(0x49, "document-format", "application/pdf")));
  }
}

TEST_F(ImprimantesReseauTest, CheminVideEtPdfRefuse) {
  ImprimanteBouchon bouchon;
  bouchon.reponses["/"] = {200, reponse(0)};
  EXPECT_EQ(attendre(ImprimantesReseau::imprimerPdf(pdfDirect(""), "%PDF", "Doc")), std::nullopt);
  ASSERT_EQ(bouchon.requetes.size(), 1u);
  // With an empty path the HTTP request goes to the root, while printer-uri carries the default
  // path of uri(). It also says 631 although the server listens elsewhere: definirPortIpp() moves
  // the connection, not the address written in the request.
  EXPECT_EQ(bouchon.requetes[0].chemin, "/");
  EXPECT_TRUE(
      bouchon.requetes[0].corps.contains(attribut(0x45, "printer-uri", "ipp://127.0.0.1:631/ipp/print")));

  ImprimanteReseau sansPdf = pdfDirect("ipp/print");
  sansPdf.formats = {"image/urf"};
  EXPECT_EQ(attendre(ImprimantesReseau::imprimerPdf(sansPdf, "%PDF", "Doc")),
            QStringLiteral("Cette imprimante n'accepte pas le PDF en direct."));
  // Still one: the missing format is noticed before anything is sent.
  EXPECT_EQ(bouchon.requetes.size(), 1u);
}

TEST_F(ImprimantesReseauTest, InterrogationDesChemins) {
  ImprimanteBouchon bouchon;
  // printer-info is empty here, so the name has to come from printer-name.
  const QByteArray attrs =
      hx("04") + attribut(0x41, "printer-make-and-model", "Laser 2000") + attribut(0x41, "printer-info", "") +
      attribut(0x42, "printer-name", "accueil") +
      attribut(0x49, "document-format-supported", "application/pdf") + attribut(0x49, "", "image/urf") +
      attribut(0x44, "media-supported", "iso_a4_210x297mm") + attribut(0x22, "color-supported", hx("01"));
  // "/ipp/print" has no reply yet and gives 404, so the search must go on to this second path and
  // stop there, two requests in all.
  bouchon.reponses["/ipp"] = {200, reponse(0x0001, attrs)};
  const auto r = attendre(ImprimantesReseau::interroger("127.0.0.1"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->chemin, "ipp");
  EXPECT_TRUE(r->parIpp);
  EXPECT_FALSE(r->port9100);
  EXPECT_EQ(r->marqueModele, "Laser 2000");
  EXPECT_EQ(r->nom, "accueil");
  EXPECT_EQ(r->formats, (QStringList{"application/pdf", "image/urf"}));
  EXPECT_EQ(r->medias, QStringList{"iso_a4_210x297mm"});
  EXPECT_TRUE(r->couleur);
  ASSERT_EQ(bouchon.requetes.size(), 2u);
  EXPECT_EQ(bouchon.requetes[0].chemin, "/ipp/print");
  // The list ends the request: nothing follows the end tag, as no document is sent with a query.
  const QByteArray demande =
      attribut(0x44, "requested-attributes", "printer-make-and-model") + attribut(0x44, "", "printer-name") +
      attribut(0x44, "", "printer-info") + attribut(0x44, "", "document-format-supported") +
      attribut(0x44, "", "media-supported") + attribut(0x44, "", "color-supported") + hx("03");
  EXPECT_TRUE(bouchon.requetes[1].corps.endsWith(demande));
  EXPECT_TRUE(bouchon.requetes[1].corps.startsWith(hx("0101000b00000001")));

  // Refusal, short answer and 404 everywhere: nothing found; the empty path asks the root.
  bouchon.requetes.clear();
  bouchon.reponses["/ipp/print"] = {200, reponse(0x0400)};
  bouchon.reponses["/ipp"] = {200, hx("01010000000000")};
  EXPECT_FALSE(attendre(ImprimantesReseau::interroger("127.0.0.1")));
  ASSERT_EQ(bouchon.requetes.size(), 3u);
  EXPECT_EQ(bouchon.requetes[2].chemin, "/");
  // A query of the root names the root in printer-uri, unlike printing with an empty path, which
  // names ipp/print.
  EXPECT_TRUE(bouchon.requetes[2].corps.contains(attribut(0x45, "printer-uri", "ipp://127.0.0.1:631/")));
}

TEST_F(ImprimantesReseauTest, AucunePrinterQuiEcoute) {
  // Borrows a free port and closes it again, which leaves a port number where a connection finds
  // no listener.
  QTcpServer libre;
  libre.listen(QHostAddress::LocalHost, 0);
  const quint16 port = libre.serverPort();
  libre.close();
  ImprimantesReseau::definirPortIpp(port);
  EXPECT_FALSE(attendre(ImprimantesReseau::interroger("127.0.0.1")));
  EXPECT_TRUE(attendre(ImprimantesReseau::imprimerPdf(pdfDirect("ipp/print"), "%PDF", "Doc")).has_value());
  // No loopback server exists in this test to put the port back on destruction.
  ImprimantesReseau::definirPortIpp(631);
}

TEST_F(ImprimantesReseauTest, ImpressionRouteeVersUnNomIpp) {
  auto spool = SpoolImpression::installer();
  ImprimanteBouchon bouchon;
  bouchon.reponses["/imprimantes/accueil"] = {200, reponse(0)};
  // The port written in the name plays no part.
  ImprimantesChoisies::choisirDocument("ipp://127.0.0.1:9999/imprimantes/accueil");
  ConstructeurPdf b = [](FormatPdf) -> QCoro::Task<QByteArray> { co_return QByteArray("%PDF-1.4 doc"); };
  EXPECT_TRUE(attendre(ImpressionRoutee::layoutPdf(b, UsageImpression::document, {.nom = "Facture"})));
  ASSERT_EQ(bouchon.requetes.size(), 1u);
  EXPECT_EQ(bouchon.requetes[0].chemin, "/imprimantes/accueil");
  EXPECT_TRUE(bouchon.requetes[0].corps.contains(
      attribut(0x45, "printer-uri", "ipp://127.0.0.1:631/imprimantes/accueil")));
  EXPECT_TRUE(spool->dialogues.empty());
  // Refused: the dialog takes over.
  bouchon.reponses["/imprimantes/accueil"] = {200, reponse(0x0400)};
  spool->dialogueRepond = SpoolImpression::Dialogue::annule;
  EXPECT_FALSE(attendre(ImpressionRoutee::layoutPdf(b, UsageImpression::document)));
  EXPECT_EQ(spool->dialogues.size(), 1u);
  // Both settings are static and would otherwise carry over into the tests that run next.
  ImprimantesChoisies::choisirDocument({});
  ServiceImpression::definir(nullptr);
}
}  // namespace
