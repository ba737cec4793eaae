// A whole request as bytes through the HTTP server's reader: the follow-up of its head and body as
// a connection gets it, then the parsing, limits and routes. However the bytes are cut into reads,
// the answer is the same; a request the server holds is one the reader still wants bytes for; a
// handler sees a body within its limit and a multipart within its count of parts.
#include <QByteArray>
#include <QList>
#include <cstdio>

#include "commun.h"
#include "core/serveur_http.h"

namespace {
constexpr qint64 kCorpsMaxFuzz = 2048;
constexpr int kPartiesMaxFuzz = 4;

ReponseHttp verifierRequeteFuzz(const RequeteHttp& r) {
  FUZZ_EXIGER(r.corps.size() <= kCorpsMaxFuzz);
  qint64 fichiers = 0;
  for (const FichierRecu& f : r.fichiers) fichiers += f.contenu.size();
  FUZZ_EXIGER(fichiers <= kCorpsMaxFuzz);
  if (r.entete("Content-Type").toLower().contains("multipart/form-data"))
    FUZZ_EXIGER(r.champs.size() + r.fichiers.size() <= kPartiesMaxFuzz);
  for (const QString& s : r.segments) FUZZ_EXIGER(r.chemin.size() >= s.size());
  return ReponseHttp::texte(r.chemin + QLatin1Char('|') + r.segments.join(QLatin1Char('|')));
}

ServeurHttp& serveurFuzz() {
  static ServeurHttp* serveur = [] {
    auto* s = new ServeurHttp(QStringLiteral("fuzz"));
    s->setJournal(false);
    LimitesHttp l;
    l.corpsMax = kCorpsMaxFuzz;
    l.partiesMax = kPartiesMaxFuzz;
    s->setLimites(l);
    s->route(QStringLiteral("*"), QStringLiteral("/*"), verifierRequeteFuzz);
    s->get(QStringLiteral("/produits/:code/stock"), verifierRequeteFuzz);
    return s;
  }();
  return *serveur;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  if (taille == 0) return 0;
  // The first byte sets the size of the reads the rest comes in.
  const qsizetype pas = 1 + donnees[0] % 32;
  const QByteArray requete(reinterpret_cast<const char*>(donnees + 1), qsizetype(taille - 1));
  QList<QByteArray> morceaux;
  for (qsizetype i = 0; i < requete.size(); i += pas) morceaux.append(requete.mid(i, pas));
  ServeurHttp& serveur = serveurFuzz();
  const ServeurHttp::EssaiOctets entier = serveur.essayerOctets({requete});
  const ServeurHttp::EssaiOctets coupe = serveur.essayerOctets(morceaux);
  // Held, the reader wants more bytes, unless the count of parts stopped it before the end.
  const bool tenueJuste = !entier.tenue || entier.auDela || entier.reponse.contains("HTTP/1.1 413 ");
  if (entier.reponse != coupe.reponse || entier.tenue != coupe.tenue || !tenueJuste)
    std::fprintf(stderr, "entier (tenue %d, au-delà %d) :\n%s\ncoupé en %d (tenue %d) :\n%s\n", entier.tenue,
                 entier.auDela, entier.reponse.constData(), int(pas), coupe.tenue, coupe.reponse.constData());
  FUZZ_EXIGER(entier.tenue == coupe.tenue);
  FUZZ_EXIGER(entier.reponse == coupe.reponse);
  FUZZ_EXIGER(tenueJuste);
  if (!entier.reponse.isEmpty()) FUZZ_EXIGER(entier.reponse.startsWith("HTTP/1.1 "));
  return 0;
}
