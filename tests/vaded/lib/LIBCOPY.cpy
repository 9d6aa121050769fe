FIELD    DS    F
