#pragma once

#include <QStringList>
#include <memory>

#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "support/fixtures.h"

// The member these tests record operations for, made on the device in use: Mwamba Grace, a natural
// person who joined on 2 January 2025. Its key.
inline QString membreEssai() {
  return MembresService::ajouterMembre({{"nom", "Mwamba"},
                                        {"prenom", "Grace"},
                                        {"civilite", "Madame"},
                                        {"type_membre", "Physique"},
                                        {"date_entree", "2025-01-02"}});
}

// The operations screen of a member of branch S1 (Goma), ready, each message it gives added to
// `messages`, which must outlive it.
inline std::unique_ptr<OperationsScreenState> ecranOperationsEssai(const QString& membre,
                                                                   QStringList& messages) {
  auto e = std::make_unique<OperationsScreenState>(QVariantMap{{"iu", membre},
                                                               {"telephone", "0990"},
                                                               {"nom", "Mwamba Grace"},
                                                               {"type_membre", "Physique"},
                                                               {"id_suc", "S1"},
                                                               {"nom_succursal", "Goma"}});
  QObject::connect(e.get(), &OperationsScreenState::message, e.get(),
                   [&messages](const QString& t, OperationsScreenState::Genre) { messages << t; });
  attendre(e->_initApp());
  return e;
}
