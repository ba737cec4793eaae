#include "depenses/numero_bon.h"

#include <QCryptographicHash>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/lecteur_nombre.h"

namespace numeroBon {

Row marquer(Row ligne) {
  // Drawn from this device and the number: the same voucher sent again after a cut is the same
  // occurrence, which the route keeps once; another device's is another.
  const QByteArray graine =
      (uneFois::poste() + QLatin1Char('|') + enTexte::valeur(ligne.value(QStringLiteral("id_suc"))) +
       QLatin1Char('|') + enTexte::valeur(ligne.value(QStringLiteral("iu"))))
          .toUtf8();
  ligne.insert(QLatin1String(evenementRefuse::kColonne),
               QLatin1String(uneFois::kCleBon) +
                   QString::fromLatin1(QCryptographicHash::hash(graine, QCryptographicHash::Sha1).toHex()));
  return ligne;
}

QCoro::Task<Prise> prendre(const char* evenement, Row ligne) {
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(evenement));
  Prise p;
  p.ligne = marquer(std::move(ligne));
  const QString numero = enTexte::valeur(p.ligne.value(QStringLiteral("iu")));
  auto& db = DatabaseService::instance();
  co_await db.database();
  const Rows deCeNumero =
      db.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE iu = ?").arg(QLatin1String(e.table)), {numero});
  // A row of the number that records no voucher (written before the keys, or set aside) still holds
  // it here: the server would merge a second row of that key into it.
  if (uneFois::tenuePar(e, deCeNumero, p.ligne) || !deCeNumero.isEmpty()) {
    p.refus = QString::fromUtf8(e.dejaFait) + QStringLiteral(" (") + numero +
              QStringLiteral("). Veuillez en générer un nouveau ou en saisir un autre.");
    co_return p;
  }
  const QJsonObject json = QJsonObject::fromVariantMap(p.ligne);
  p.demande = uneFois::Demande{evenement,
                               uneFois::choses(e, json),
                               enTexte::valeur(p.ligne.value(QLatin1String(evenementRefuse::kColonne))),
                               numero,
                               lecteurNombre::valeur(p.ligne.value(QStringLiteral("montant"))).value_or(0),
                               enTexte::valeur(p.ligne.value(QStringLiteral("devise"))),
                               QStringLiteral("Bon n° ") + numero};
  try {
    p.issue = co_await uneFois::prendre(p.demande);
  } catch (const ErreurMeruva& x) {
    p.refus = x.message();
  }
  co_return p;
}

bool estRefus(const char* evenement, const QString& texte) {
  return texte.startsWith(QString::fromUtf8(uneFois::parNom(QLatin1String(evenement))->dejaFait));
}

}  // namespace numeroBon
