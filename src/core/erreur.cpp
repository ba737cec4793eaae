#include "core/erreur.h"

QString texteErreur(const std::exception& e) {
  if (auto m = dynamic_cast<const ErreurMeruva*>(&e)) return m->message();
  return QString::fromUtf8(e.what());
}

QString texteErreurCourante(std::exception_ptr e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return texteErreur(ex);
  } catch (...) {
    return QStringLiteral("erreur inconnue");
  }
  return {};
}
